// The panels the menu items open.
#pragma once

void show_computer_panel();
// The wait screen of the Adaptor Tests item, up while the tests run.
void show_testing_screen();
void show_tests_panel();
void show_ports_panel();
void show_adaptor_data_panel();
void show_network_panel();
void show_help();
