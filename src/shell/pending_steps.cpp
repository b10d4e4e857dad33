// Start-up steps and menu panels whose subsystems are not built yet. Each
// does nothing, so the start-up step or menu item it stands for has no
// effect; a subsystem that lands takes its entries out of this file.
#include "diagnostics/test_verdicts.h"
#include "eeprom/adaptor_record.h"
#include "shell/startup_steps.h"

uint8_t check_record() {
    return 1;
}
void decode_record() {}
void run_adaptor_tests() {}

void show_testing_screen() {}
void show_tests_panel() {}
void show_adaptor_data_panel() {}

// Records of those subsystems that the adaptor link already reads.
AdaptorRecord record_image;
TestVerdicts test_verdicts;
