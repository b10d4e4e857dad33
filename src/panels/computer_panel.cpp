/*
 * Shows the machine facts held in machine_info without probing anything: the captions come from
 * the Computer group of panel_labels, and each value goes on its caption's row.
 */
#include "console/console.h"
#include "console/console_state.h"
#include "console/format_text.h"
#include "panels/menu_panels.h"
#include "panels/panel.h"
#include "panels/panel_labels.h"
#include "platform/pc.h"
#include "survey/cpu_identification.h"
#include "survey/machine_info.h"
#include "survey/machine_model.h"

namespace {
const uint8_t kCaptionLastColumn = 39;
}

void show_computer_panel() {
    begin_panel(panel_labels[kLabelComputerTitle]);
    draw_caption_group(kLabelComputerTitle, kCaptionLastColumn);

    // The values must keep the caption order of panel_labels, since only the running row pairs
    // them.
    uint8_t row = kCaptionFirstRow;
    put_text(kValueColour, row++, kValueColumn, model_table[machine_info.model_index].name);
    put_text(kValueColour, row++, kValueColumn, cpu_type_names[machine_info.cpu_type]);
    format_text(text_scratch, kTextScratchSize, "%d MHz", machine_info.cpu_mhz);
    put_text(kValueColour, row++, kValueColumn, text_scratch);
    // The high byte is the major version: 0616h prints as 6.22, and 0303h as 3.03.
    format_text(text_scratch, kTextScratchSize, "%d.%02d", high_byte(machine_info.dos_version),
                low_byte(machine_info.dos_version));
    put_text(kValueColour, row++, kValueColumn, text_scratch);
    format_text(text_scratch, kTextScratchSize, "%d K", machine_info.conventional_kb);
    put_text(kValueColour, row, kValueColumn, text_scratch);

    end_panel();
}
