#include "panels/panel_labels.h"

#include "panels/product_texts.h"

// FDh is the superscript two of code page 437; B3h, C4h, C2h and C1h are the
// box-drawing lines that frame the Network panel's installation-check table.
const char* const panel_labels[kPanelLabelCount] = {
    // Computer
    "Computer",
    "Machine Name",
    "Processor Type",
    "Processor Speed",
    "DOS Version",
    "Memory - Conventional",
    "",
    // Parallel Ports
    "Parallel Ports",
    "Number",
    "Type",
    "",
    // Adaptor Tests
    "Adaptor Tests",
    "Network Interface Controller",
    "Interrupt Request Level",
    "On Board RAM Test",
    "On Board E\xFDPROM Test",
    "Port Bi-directionality",
    "Loopback Test - NIC",
    "Loopback Test - SNI",
    "",
    // Adaptor Data
    "Adaptor Data",
    "User Name",
    "Company Name",
    "Manufacture Date",
    "Model Number",
    "Serial Number",
    "Ethernet Address",
    "Physical NIC Address",
    "",
    // Network
    "Network",
    "Installation Check",
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    "IPX/SPX  \xB3",
    "ODI/LSL  \xB3",
    "NetBIOS  \xB3",
    "Packet   \xB3",
    "NDIS     \xB3",
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    "Name",
    "Shell Version",
    "Station Number",
    "Physical Station Number",
    "Protocol Stacks Installed",
    "Drivers Installed",
    "",
    // Help: the one-space lines stand for empty rows, since an empty text
    // would end the group.
    "Help",
    " This diagnostic utility is used for troubleshooting the",
    "Tarvik Pocket network adaptor.",
    " ",
    "Please contact Dunmorrow Systems if you cannot get your",
    "adaptor to work.",
    " ",
    kMakerAddressLine,
    kMakerTelephoneLine,
    "",
};
