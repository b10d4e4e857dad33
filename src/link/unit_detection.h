// Finding the adaptor on the parallel ports and choosing its link mode.
#pragma once

#include <stdint.h>
#include "platform/compiler.h"

// What probe_unit found on the port in adaptor_link.
enum ProbeResult BYTE_ENUM {
    ProbeAnsweredMode1 = 0,
    ProbeNoAnswer = 1,
    ProbeAnsweredMode2 = 2,
};

// The reset sequence on adaptor_link.control_port; the caller disables
// interrupts around it.
void reset_adaptor();
// Resets the adaptor on the port in adaptor_link and looks for the
// controller's command register, first with the mode-1 read, then with the
// mode-2 read. Returns a ProbeResult.
uint8_t probe_unit();
// Walks the usable ports in BIOS order; 1 when the adaptor answered on one,
// 0 when not. Sets unit_base and unit_port_number (both 0 when not found).
uint8_t detect_unit();
// Looks for the controller again without a reset, with either read method:
// 0 when it answers, 1 when not.
uint8_t recheck_link();
