// The status texts of the main menu's items, written from what each step of
// the system found. The steps fill their own records and answer outcomes;
// only the menu knows the texts and where they stand.
#pragma once

#include <stdint.h>

// "386 33 Mhz": the processor and its speed from machine_info.
void write_computer_status();
// How many working ports the census found.
void write_ports_status();
// The network name for network_info.
void write_network_status();
// `found` as detect_unit answered it: the port the adaptor answered on, or
// that it did not (then the Adaptor Data item says so too).
void write_unit_status(uint8_t found);
// `valid` as check_record answered it: a record that failed its check leaves
// no EEPROM data to show; a valid one leaves the Adaptor Data status as it was.
void write_record_check_status(uint8_t valid);
// `has_serial` as decode_record answered it: the serial number, or no EEPROM
// data.
void write_record_decode_status(uint8_t has_serial);

// The steps the menu repeats when an item is opened, each followed by its
// status text; they answer what the step answered.
uint8_t detect_unit_for_menu();
uint8_t check_record_for_menu();
void decode_record_for_menu();
