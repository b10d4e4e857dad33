// Start-up steps and menu panels whose subsystems are not built yet. Each
// does nothing, so the start-up step or menu item it stands for has no
// effect; a subsystem that lands takes its entries out of this file.
#include "shell/startup_steps.h"

