/*
 * Holds a fixed table of named machine descriptions and looks them up by name. Each builder takes
 * a default MachineConfig from base_config and changes some fields, and build_presets gathers the
 * results with their one-line descriptions. The table is built on first use and then shared by the
 * lookup functions.
 */
#include "sim/presets.h"

namespace sim {

namespace {

// Every MachineConfig field starts at the `default` preset's value; each
// preset below states only how it differs.
MachineConfig base_config(const char* name) {
    MachineConfig config;
    config.name = name;
    return config;
}

MachineConfig default_preset() {
    return base_config("default");
}

MachineConfig no_adaptor() {
    MachineConfig config = base_config("no-adaptor");
    config.adaptor.present = false;
    return config;
}

// The adaptor has to go along with the ports: with an empty list, any entry number it names is
// either 0 or past the end, and machine_config_problem would refuse the description.
MachineConfig no_ports() {
    MachineConfig config = base_config("no-ports");
    config.lpt.clear();
    config.adaptor.present = false;  // nothing to plug it into
    return config;
}

MachineConfig corrupt_eeprom() {
    MachineConfig config = base_config("corrupt-eeprom");
    config.adaptor.eeprom = EepromContents::Corrupt;
    return config;
}

MachineConfig blank_eeprom() {
    MachineConfig config = base_config("blank-eeprom");
    config.adaptor.eeprom = EepromContents::Blank;
    return config;
}

MachineConfig type2() {
    MachineConfig config = base_config("type2");
    config.adaptor.link = 2;
    return config;
}

MachineConfig ram_8k() {
    MachineConfig config = base_config("ram-8k");
    config.adaptor.ram_kb = 8;
    return config;
}

MachineConfig ram_fail() {
    MachineConfig config = base_config("ram-fail");
    // The assignment replaces the whole fault list, so this is the one fault the adaptor has.
    config.adaptor.faults = {AdaptorFault::RamFail};
    return config;
}

MachineConfig netware() {
    MachineConfig config = base_config("netware");
    config.network.netware_shell = true;
    config.network.ipx = true;
    return config;
}

// When the adaptor is present as well, build_simulated_pc also puts it into the state this driver
// leaves it in.
MachineConfig driver_loaded() {
    MachineConfig config = base_config("driver-loaded");
    config.network.adaptor_driver = true;
    return config;
}

// A PS/2 Model 50: 80286 at 10 MHz, its built-in port at 3BCh (where the PS/2
// puts LPT1, having no monochrome adapter), held in compatible mode.
MachineConfig ps2() {
    MachineConfig config = base_config("ps2");
    // FCh with submodel 04h satisfies is_ps2_model, which is what makes build_simulated_pc add the
    // system board and its two registers.
    config.pc.model_byte = 0xFC;
    config.pc.submodel_byte = 0x04;
    config.pc.cpu = CpuClass::I286;
    config.pc.mhz = 10;
    config.pc.dos_major = 5;
    config.pc.dos_minor = 0;
    // Compatible mode sets bit 7 of the option register, so the direction gate answers false and
    // the port keeps driving its data lines until the PC changes that bit.
    config.pc.ps2_port_mode = Ps2PortMode::Compatible;
    // The first usable entry counts as the board's own port, so this base also decides the address
    // select in the option register.
    config.lpt.front().base = 0x3BC;
    return config;
}

MachineConfig mono() {
    MachineConfig config = base_config("mono");
    config.pc.video = VideoKind::Mono;
    return config;
}

// An IBM PC/XT: 8088 at 4.77 MHz, DOS 3.30, the 83-key keyboard, and the
// original printer adapter, which always drives its data lines.
MachineConfig xt() {
    MachineConfig config = base_config("xt");
    config.pc.model_byte = 0xFE;
    config.pc.submodel_byte = 0x00;
    config.pc.cpu = CpuClass::I8088;
    config.pc.mhz = 5;
    // 4.77 MHz is rounded to 5 in mhz; khz carries the finer figure.
    config.pc.khz = 4770;
    config.pc.dos_major = 3;
    config.pc.dos_minor = 30;
    config.pc.keyboard = KeyboardKind::Standard;
    // A zero mask makes drives_data_lines return true at once, whatever the control byte holds, so
    // direction bit 5 has no effect.
    config.lpt.front().input_mask = 0x00;
    config.lpt.front().input_value = 0x00;
    return config;
}

// A printer on LPT1 (0378h) and the adaptor on LPT2 (0278h).
MachineConfig two_ports() {
    MachineConfig config = base_config("two-ports");
    LptConfig printer_port;
    printer_port.printer = true;
    LptConfig adaptor_port;
    adaptor_port.base = 0x278;
    // The order matters because the adaptor names its port by a number counted from 1: the 2 below
    // selects the second element, at 278h. The printer's port keeps the base LptConfig starts
    // with.
    config.lpt = {printer_port, adaptor_port};
    config.adaptor.lpt = 2;
    return config;
}

MachineConfig unidirectional() {
    MachineConfig config = base_config("unidirectional");
    config.lpt.front().input_mask = 0x00;
    config.lpt.front().input_value = 0x00;
    return config;
}

// The `default` entry has to stay first, since default_machine_config takes the front of the
// table. Each name appears here and again in its builder; find_preset compares the one given here,
// so a renamed preset needs both changed.
std::vector<Preset> build_presets() {
    return {
        {"default",
         "386 at 33 MHz, DOS 6.22, 640 KB, colour; healthy Type I adaptor (32 KB) on LPT1 0378h",
         default_preset()},
        {"no-adaptor", "the default machine with nothing on its parallel port", no_adaptor()},
        {"no-ports", "the default machine without any parallel port", no_ports()},
        {"corrupt-eeprom", "the default machine; the adaptor's EEPROM record fails its checksum",
         corrupt_eeprom()},
        {"blank-eeprom", "the default machine; the adaptor's EEPROM is erased (all FFFFh)",
         blank_eeprom()},
        {"type2", "the default machine with a Type II adaptor", type2()},
        {"ram-8k", "the default machine with an 8 KB adaptor", ram_8k()},
        {"ram-fail", "the default machine; the adaptor's on-board RAM has a failing bit",
         ram_fail()},
        {"netware", "the default machine running the NetWare shell over IPX", netware()},
        {"driver-loaded", "the default machine with the adaptor's own DOS driver loaded",
         driver_loaded()},
        {"ps2", "IBM PS/2 Model 50 (286 at 10 MHz, DOS 5.00), port 03BCh in compatible mode",
         ps2()},
        {"mono", "the default machine with a monochrome display (video mode 7)", mono()},
        {"xt", "IBM PC/XT: 8088 at 4.77 MHz, DOS 3.30, 83-key keyboard, output-only port", xt()},
        {"two-ports", "the default machine with a printer on LPT1 and the adaptor on LPT2 0278h",
         two_ports()},
        {"unidirectional", "the default machine on a port that cannot turn its data lines around",
         unidirectional()},
    };
}

}  // namespace

const std::vector<Preset>& machine_presets() {
    // Built once, on the first call, and never altered afterwards, so references and pointers into
    // the table stay valid until the program's static objects are destroyed.
    static const std::vector<Preset> presets = build_presets();
    return presets;
}

const Preset* find_preset(const std::string& name) {
    for (const Preset& preset : machine_presets()) {
        // Compares the characters, not the pointers; the match is exact and case-sensitive.
        if (name == preset.name) return &preset;
    }
    return nullptr;
}

const MachineConfig& default_machine_config() {
    return machine_presets().front().config;
}

}  // namespace sim
