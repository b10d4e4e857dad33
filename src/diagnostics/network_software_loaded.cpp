/*
 * Probes nothing itself: the answer is only as fresh as network_info's five fields.
 */
#include "diagnostics/test_verdicts.h"
#include "netdetect/network_info.h"

bool network_software_loaded() {
    return network_info.ipx != 0 || network_info.odi_lsl != 0 || network_info.netbios != 0 ||
           network_info.ndis != 0 || network_info.adaptor_driver != 0;
}
