// The commented machine files under machines/ describe exactly the built-in
// presets, one file for each, so that a copied file starts from the preset.
#include <gtest/gtest.h>
#include <dirent.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "host/machine_file.h"
#include "sim/presets.h"

namespace host {
namespace {

// Every field of a description, one per line, so that a difference shows
// as the field's name.
std::string dump(const sim::MachineConfig& c) {
    std::ostringstream out;
    const auto time = [&](const char* what, const sim::CalendarTime& t) {
        out << what << " " << t.year << "-" << +t.month << "-" << +t.day << " " << +t.hour << ":"
            << +t.minute << ":" << +t.second << "\n";
    };
    out << "name " << c.name << "\n";
    out << "model " << +c.pc.model_byte << "/" << +c.pc.submodel_byte << " table "
        << c.pc.model_table_supported << "\n";
    out << "cpu " << +static_cast<int>(c.pc.cpu) << " khz " << sim::cpu_clock_khz(c.pc)
        << " mhz " << c.pc.mhz << "\n";
    out << "dos " << +c.pc.dos_major << "." << +c.pc.dos_minor << " memory " << c.pc.memory_kb
        << "\n";
    out << "video " << +static_cast<int>(c.pc.video) << " keyboard "
        << +static_cast<int>(c.pc.keyboard) << " ps2 " << +static_cast<int>(c.pc.ps2_port_mode)
        << " printer_extension " << c.pc.printer_extension << "\n";
    time("date", c.pc.power_on_time);
    out << "bus " << c.pc.bus_access_ps << " heap " << c.pc.program_heap_bytes << "\n";
    for (const sim::LptConfig& lpt : c.lpt) {
        out << "lpt " << lpt.base << " " << +lpt.input_mask << " " << +lpt.input_value << " "
            << lpt.open_collector << lpt.reads_back << lpt.printer << "\n";
    }
    const sim::AdaptorConfig& a = c.adaptor;
    out << "adaptor " << a.present << " lpt " << +a.lpt << " link " << +a.link << " ram "
        << +a.ram_kb << " eeprom " << +static_cast<int>(a.eeprom) << " serial " << a.serial
        << "\n";
    time("manufactured", a.manufactured);
    for (sim::AdaptorFault fault : a.faults) out << "fault " << +static_cast<int>(fault) << "\n";
    out << "ram_fail " << a.ram_fail_address << " " << +a.ram_fail_bit << " "
        << a.ram_fail_stuck_high << " transmit_failures " << +a.transmit_failures
        << " eeprom_dead " << a.eeprom_dead_do_high << " slow " << a.eeprom_slow_cycle_us
        << " stop_keeps_start " << a.stop_keeps_start << "\n";
    for (const sim::AdaptorPlugEvent& event : a.plug_events) {
        out << "plug " << +static_cast<int>(event.trigger) << " " << event.at << " "
            << event.plugged << "\n";
    }
    const sim::NetworkConfig& n = c.network;
    out << "network " << n.netbios << n.ipx << n.odi_lsl << n.ndis << n.adaptor_driver
        << n.packet_driver << n.netware_shell << n.banyan_vines << n.decnet << n.lantastic
        << n.lan_manager << " lsl " << +n.lsl_multiplex << " pkt " << +n.packet_driver_vector
        << " banv " << +n.banyan_vector << " " << n.banyan_multiplex << n.netware_multiplex
        << n.adaptor_driver_before_protman << n.adaptor_driver_block << "\n";
    return out.str();
}

std::string machines_directory() {
    const char* source = std::getenv("KORVEDIA_SOURCE_DIR");
    return std::string(source ? source : ".") + "/machines";
}

TEST(MachinePresets, EachPresetHasAFileThatDescribesItExactly) {
    for (const sim::Preset& preset : sim::machine_presets()) {
        const std::string path = machines_directory() + "/" + preset.name + ".toml";
        const MachineFileResult file = load_machine_file(path);
        ASSERT_FALSE(file.error) << describe(*file.error);
        EXPECT_EQ(dump(file.config), dump(preset.config)) << path;
    }
}

TEST(MachinePresets, EveryFileIsAPreset) {
    std::set<std::string> files;
    DIR* dir = ::opendir(machines_directory().c_str());
    ASSERT_NE(dir, nullptr) << machines_directory();
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".toml") == 0) {
            files.insert(name.substr(0, name.size() - 5));
        }
    }
    ::closedir(dir);
    std::set<std::string> presets;
    for (const sim::Preset& preset : sim::machine_presets()) presets.insert(preset.name);
    EXPECT_EQ(files, presets);
}

}  // namespace
}  // namespace host
