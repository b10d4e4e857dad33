/*
 * Lists the parallel ports recorded in lpt_ports, one row for each LPT position, under a sentence
 * giving their count. With a count of zero the panel never opens: an alert takes its place and the
 * cursor goes back where it was.
 */
#include "console/console.h"
#include "console/console_state.h"
#include "console/format_text.h"
#include "console/templates.h"
#include "panels/menu_panels.h"
#include "panels/panel.h"
#include "panels/panel_labels.h"
#include "survey/port_census.h"

namespace {
const uint8_t kTextColumn = 12;
const uint8_t kSentenceRow = 7;
const uint8_t kHeadsRow = 10;
const uint8_t kUnderlineRow = 11;
const uint8_t kFirstPortRow = 12;
const uint8_t kNumberColumn = 16;
const uint8_t kAddressColumn = 29;
const uint8_t kTypeColumn = 39;
}  // namespace

void show_ports_panel() {
    const uint16_t cursor = get_cursor();
    if (lpt_port_count == 0) {
        alert(kAlertColumn, NoParallelPorts);
        restore_cursor(cursor);
        return;
    }
    begin_panel(panel_labels[kLabelParallelPortsTitle]);
    if (lpt_port_count == 1) {
        put_text(kCaptionColour, kSentenceRow, kTextColumn,
                 "1 parallel port was found on this machine.");
    } else {
        format_text(text_scratch, kTextScratchSize, "%d parallel ports were found on this machine.",
                    lpt_port_count);
        put_text(kCaptionColour, kSentenceRow, kTextColumn, text_scratch);
    }
    put_text(kCaptionColour, kHeadsRow, kTextColumn, "LPT Number      Address    Type");
    put_text(kValueColour, kUnderlineRow, kTextColumn,
             "----------      -------    ----------------------");
    // Walks all the positions, not just lpt_port_count entries, so an empty one still gets its
    // numbered row.
    for (uint8_t i = 0; i < kLptPositions; ++i) {
        const uint8_t row = static_cast<uint8_t>(kFirstPortRow + i);
        format_text(text_scratch, kTextScratchSize, "%d", i + 1);
        put_text(kCaptionColour, row, kNumberColumn, text_scratch);
        if (lpt_ports[i].base != 0) {
            // Padded to four hex digits: 378h shows as 0378.
            format_text(text_scratch, kTextScratchSize, "%04X", lpt_ports[i].base);
            put_text(kCaptionColour, row, kAddressColumn, text_scratch);
            put_text(kCaptionColour, row, kTypeColumn, port_type_names[lpt_ports[i].type]);
        } else {
            // These 14 characters run from column 29 to 42, across the type column at 39, so this
            // row has no type.
            put_text(kCaptionColour, row, kAddressColumn, "Does not exist");
        }
    }
    end_panel();
}
