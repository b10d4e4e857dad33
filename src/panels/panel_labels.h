// The constant titles and captions of every panel, in groups: a panel's title,
// its captions, then an empty text that ends the group.
#pragma once

#include <stdint.h>
#include "platform/compiler.h"

const uint8_t kPanelLabelCount = 55;
extern const char* const panel_labels[kPanelLabelCount];

// The first entry of each group (the panel's title).
enum PanelLabel BYTE_ENUM {
    kLabelComputerTitle = 0,
    kLabelParallelPortsTitle = 7,
    kLabelAdaptorTestsTitle = 11,
    kLabelAdaptorDataTitle = 20,
    kLabelNetworkTitle = 29,
    kLabelHelpTitle = 45,
};
