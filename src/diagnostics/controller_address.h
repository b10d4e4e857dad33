// The physical address step of the Adaptor Data item.
#pragma once

// The address from the running controller when network software uses the
// adaptor, else the EEPROM record's, with the controller set up afresh.
void load_controller_address();
