#include "diagnostics/controller_address.h"

#include "diagnostics/test_verdicts.h"
#include "eeprom/adaptor_record.h"
#include "link/adaptor_link.h"
#include "link/controller_access.h"

void load_controller_address() {
    // Software that drives the adaptor (or may) must not have its controller
    // reset under it: then the address is read from the running controller.
    if (network_software_loaded()) {
        read_station_address();
        return;
    }
    // The controller is set up with the station address as it stood before
    // the copy below.
    init_controller();
    for (uint8_t i = 0; i < kStationAddressBytes; ++i) {
        adaptor_link.station_address[i] = record_image.ethernet_address[i];
        adaptor_link.controller_address[i] = record_image.ethernet_address[i];
    }
}
