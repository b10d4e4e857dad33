// The Network panel: the network name in the title and the installation
// check table of what the start-up detection found. Nothing is probed again.
#include "panels/network_panel.h"

#include "console/console.h"
#include "console/console_state.h"
#include "console/format_text.h"
#include "console/templates.h"
#include "netdetect/network_info.h"
#include "panels/menu_panels.h"
#include "panels/panel.h"
#include "panels/panel_labels.h"

uint8_t network_connected = 1;

namespace {

const uint8_t kNotConnectedColumn = 21;

const uint8_t kTableColumn = 30;
const uint8_t kAnswerColumn = 42;
const uint8_t kHeadingRow = 8;
const uint8_t kUpperRuleRow = 9;
const uint8_t kFirstProtocolRow = 10;
const uint8_t kLowerRuleRow = 15;

// Entries of the Network group of panel_labels.
const uint8_t kLabelInstallationCheck = kLabelNetworkTitle + 1;
const uint8_t kLabelUpperRule = kLabelNetworkTitle + 2;
const uint8_t kLabelFirstProtocol = kLabelNetworkTitle + 3;
const uint8_t kLabelLowerRule = kLabelNetworkTitle + 8;
const uint8_t kProtocolCount = 5;

const char kYes[] = "Yes";
const char kNo[] = "No";

}  // namespace

void show_network_panel() {
    const uint16_t cursor = get_cursor();
    if (network_connected == 0) {
        alert(kNotConnectedColumn, NoNetwork);
        restore_cursor(cursor);
        return;
    }

    format_text(text_scratch, kTextScratchSize, "%s - %s", panel_labels[kLabelNetworkTitle],
                network_name(network_info));
    begin_panel(text_scratch);

    put_text(kCaptionColour, kHeadingRow, kTableColumn, panel_labels[kLabelInstallationCheck]);
    put_text(kCaptionColour, kUpperRuleRow, kTableColumn, panel_labels[kLabelUpperRule]);
    // In the order of the captions: IPX/SPX, ODI/LSL, NetBIOS, Packet, NDIS.
    const uint8_t answers[kProtocolCount] = {network_info.ipx, network_info.odi_lsl,
                                             network_info.netbios, network_info.packet_driver,
                                             network_info.ndis};
    for (uint8_t i = 0; i < kProtocolCount; ++i) {
        const uint8_t row = static_cast<uint8_t>(kFirstProtocolRow + i);
        put_text(kCaptionColour, row, kTableColumn, panel_labels[kLabelFirstProtocol + i]);
        put_text(kValueColour, row, kAnswerColumn, answers[i] != 0 ? kYes : kNo);
    }
    put_text(kCaptionColour, kLowerRuleRow, kTableColumn, panel_labels[kLabelLowerRule]);
    end_panel();
}
