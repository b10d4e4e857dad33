// The Adaptor Tests panel: the wait screen while the test sequence runs,
// then the seven verdicts in the same frame. Both share the cursor position
// remembered when the wait screen opened.
#include <stddef.h>

#include "console/console.h"
#include "console/templates.h"
#include "diagnostics/test_verdicts.h"
#include "eeprom/adaptor_record.h"
#include "link/adaptor_link.h"
#include "panels/menu_panels.h"
#include "panels/panel.h"
#include "panels/panel_labels.h"

namespace {

const uint8_t kFrameRow = 5;
const uint8_t kFrameColumn = 4;
const uint8_t kCaptionLastColumn = 39;

// The wait screen.
const uint8_t kTestingRow = 7;
const uint8_t kTestingColumn = 25;
const uint8_t kWaitRow = 9;
const uint8_t kWaitColumn = 27;
const uint8_t kDotsColumn = 39;
const uint8_t kLastDotColumn = 43;

// The title bar of the verdicts: "Adaptor Tests", "Type I", and one more
// "I" for Type II.
const uint8_t kTitleColumn = 30;
const uint8_t kTypeColumn = 44;
const uint8_t kTypeTwoColumn = 50;

}  // namespace

void show_testing_screen() {
    begin_panel(panel_labels[kLabelAdaptorTestsTitle]);
    put_text(kCaptionColour, kTestingRow, kTestingColumn, "Testing Pocket Network Adaptor");
    put_text(kCaptionColour, kWaitRow, kWaitColumn, "Please wait");
    put_text(kBlinkingColour, kWaitRow, kDotsColumn, ".....");
    set_cursor(kWaitRow, kLastDotColumn);
}

void show_tests_panel() {
    const uint16_t cursor = get_cursor();
    if (adaptor_link.unit_base == 0) {
        alert(kAlertColumn, NoAdaptor);
        restore_cursor(cursor);
        return;
    }

    // The area under the panel was saved by the wait screen.
    draw_panel_frame(kFrameRow, kFrameColumn);
    put_text(kTitleColour, kPanelTitleRow, kTitleColumn, panel_labels[kLabelAdaptorTestsTitle]);
    put_text(kTitleColour, kPanelTitleRow, kTypeColumn, "Type I");
    if (adaptor_link.mode == LinkMode::Mode2) {
        put_text(kTitleColour, kPanelTitleRow, kTypeTwoColumn, "I");
    }
    draw_caption_group(kLabelAdaptorTestsTitle, kCaptionLastColumn);

    const char* const values[] = {
        pass_fail_text(adaptor_link.unit_answered),
        irq_verdict_text(test_verdicts.irq_level),
        ram_verdict_text(test_verdicts.ram_test),
        pass_fail_text(record_valid),
        port_verdict_text(test_verdicts.bidirectional),
        loopback_verdict_text(test_verdicts.nic_loopback),
        loopback_verdict_text(test_verdicts.sni_loopback),
    };
    uint8_t row = kCaptionFirstRow;
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) {
        put_text(kValueColour, row++, kValueColumn, values[i]);
    }

    end_panel();
}
