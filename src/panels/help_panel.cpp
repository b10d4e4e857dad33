/*
 * Opens the shared panel, writes the help group's texts one per row from row 7 until the empty
 * one, then waits in end_panel.
 */
#include "console/console.h"
#include "panels/menu_panels.h"
#include "panels/panel.h"
#include "panels/panel_labels.h"

namespace {
const uint8_t kHelpFirstRow = 7;
const uint8_t kHelpColumn = 10;
}  // namespace

void show_help() {
    begin_panel(panel_labels[kLabelHelpTitle]);
    uint8_t row = kHelpFirstRow;
    for (uint8_t label = kLabelHelpTitle + 1; panel_labels[label][0] != 0; ++label, ++row) {
        put_text(kPanelBodyColour, row, kHelpColumn, panel_labels[label]);
    }
    end_panel();
}
