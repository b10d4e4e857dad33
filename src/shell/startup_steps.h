// The surveys and adaptor steps the start-up sequence and the menu call, by
// the subsystem that owns each.
#pragma once

#include <stdint.h>

// Parallel port census: fills the port table and the Parallel Ports status.
void take_port_census();
// Network software detection: fills the network record and the Network status.
void detect_network_software();
// Adaptor link: the I/O delay calibration, run once before the first detection.
void calibrate_io_delay();
// Unit detection on every usable port; 1 when the adaptor answered. Writes the
// Adaptor Tests status and, when not found, the Adaptor Data status.
uint8_t detect_unit();
// The EEPROM record: 1 when the record passes its check, else 0.
uint8_t check_record();
void decode_record();
// The controller's physical address, read before the Adaptor Data panel.
void load_controller_address();
// The whole adaptor test sequence.
void run_adaptor_tests();

// The panels of the menu items.
void show_computer_panel();
void show_testing_screen();
void show_tests_panel();
void show_ports_panel();
void show_adaptor_data_panel();
void show_network_panel();
void show_help();
