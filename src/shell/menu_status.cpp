/*
 * Turns the outcomes of the survey, detection and record steps into the short texts under the
 * menu's titles. The write functions only change the status fields in menu_items; nothing is drawn
 * here, so a box already on the screen shows the old text until the menu draws it again. The
 * ..._for_menu functions run a step and write its text in one go.
 */
#include "shell/menu_status.h"

#include "console/format_text.h"
#include "console/text.h"
#include "eeprom/adaptor_record.h"
#include "link/adaptor_link.h"
#include "link/unit_detection.h"
#include "netdetect/network_info.h"
#include "shell/menu_state.h"
#include "survey/cpu_identification.h"
#include "survey/machine_info.h"
#include "survey/port_census.h"

namespace {

const char kFoundOnPortFormat[] = "On LPT%d";
const char kTestsNotFound[] = "Unit not detected";
const char kDataNotFound[] = "No unit";
const char kNoEepromData[] = "No EEPROM data";
const char kSerialStatusFormat[] = "Serial No %06ld";

char* status_of(uint8_t item) {
    return menu_items[item].status;
}

void set_status(uint8_t item, const char* text) {
    copy_text(status_of(item), kStatusTextSize, text);
}

}  // namespace

void write_computer_status() {
    // cpu_type is used as an index into cpu_type_names, so survey_machine has to fill machine_info
    // first.
    format_text(status_of(Menu::Computer), kStatusTextSize, "%s %d Mhz",
                cpu_type_names[machine_info.cpu_type], machine_info.cpu_mhz);
}

void write_ports_status() {
    if (lpt_port_count == 0) {
        set_status(Menu::ParallelPorts, "No parallel ports");
    } else if (lpt_port_count == 1) {
        set_status(Menu::ParallelPorts, "1 parallel port");
    } else {
        format_text(status_of(Menu::ParallelPorts), kStatusTextSize, "%d parallel ports",
                    lpt_port_count);
    }
}

void write_network_status() {
    set_status(Menu::Network, network_name(network_info));
}

// A found unit changes only the Adaptor Tests text; what Adaptor Data shows is then up to the
// record check and decode.
void write_unit_status(uint8_t found) {
    if (found != 0) {
        format_text(status_of(Menu::AdaptorTests), kStatusTextSize, kFoundOnPortFormat,
                    adaptor_link.unit_port_number);
        return;
    }
    set_status(Menu::AdaptorTests, kTestsNotFound);
    set_status(Menu::AdaptorData, kDataNotFound);
}

void write_record_check_status(uint8_t valid) {
    if (valid == 0) set_status(Menu::AdaptorData, kNoEepromData);
}

void write_record_decode_status(uint8_t has_serial) {
    if (has_serial == 0) {
        set_status(Menu::AdaptorData, kNoEepromData);
        return;
    }
    // The number is padded to six digits, so 1234 reads "Serial No 001234": 16 characters, within
    // the 19 that fit. The cast matches the l in the format.
    format_text(status_of(Menu::AdaptorData), kStatusTextSize, kSerialStatusFormat,
                static_cast<long>(record_serial_low_bytes(record_image)));
}

uint8_t detect_unit_for_menu() {
    const uint8_t found = detect_unit();
    write_unit_status(found);
    return found;
}

uint8_t check_record_for_menu() {
    const uint8_t valid = check_record();
    write_record_check_status(valid);
    return valid;
}

void decode_record_for_menu() {
    write_record_decode_status(decode_record());
}
