// The date and time as the menu header shows it: "Tue Dec 21 10:00:00 1993".
#pragma once

#include "platform/pc.h"

// Writes exactly 24 characters and a zero into `out` (25 bytes).
void format_date_text(const ClockReading& now, char* out);
