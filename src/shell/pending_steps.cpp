// Start-up steps and menu panels whose subsystems are not built yet. Each
// does nothing, so the start-up step or menu item it stands for has no
// effect; a subsystem that lands takes its entries out of this file.
#include "shell/startup_steps.h"

void detect_network_software() {}
void calibrate_io_delay() {}
uint8_t detect_unit() { return 0; }
uint8_t check_record() { return 1; }
void decode_record() {}
void load_controller_address() {}
void run_adaptor_tests() {}

void show_testing_screen() {}
void show_tests_panel() {}
void show_adaptor_data_panel() {}
void show_network_panel() {}
