// The constant titles and captions of every panel, in groups: a panel's title,
// its captions, then an empty text that ends the group.
#pragma once

#include <stdint.h>

constexpr uint8_t kPanelLabelCount = 55;
extern const char* const panel_labels[kPanelLabelCount];

// The first entry of each group (the panel's title).
enum PanelLabel : uint8_t {
    kLabelComputerTitle = 0,
    kLabelParallelPortsTitle = 7,
    kLabelAdaptorTestsTitle = 11,
    kLabelAdaptorDataTitle = 20,
    kLabelNetworkTitle = 29,
    kLabelHelpTitle = 45,
};
