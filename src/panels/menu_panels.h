// The panels the menu items open.
#pragma once

#include <stdint.h>

void show_computer_panel();
// The wait screen of the Adaptor Tests item, up while the tests run.
void show_testing_screen();
void show_tests_panel();
void show_ports_panel();
// Answers what decode_record answered when the panel's EEPROM correction
// rewrote the record and decoded it again, else kDataPanelRecordKept.
const uint8_t kDataPanelRecordKept = 0xFF;
uint8_t show_adaptor_data_panel();
void show_network_panel();
void show_help();
