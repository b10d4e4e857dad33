// The built-in machines are the files under machines/, embedded in the
// program and read by the machine file reader: every file is one, each reads
// cleanly and builds, --list-machines lists them all, and each differs from
// the default as its name says.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "host/embedded_machines.h"
#include "host/machine_file.h"
#include "host/run.h"
#include "sim/ps2/ps2_registers.h"
#include "sim/simulated_pc.h"

namespace host {
namespace {

// The tests may run from a build directory, so the environment variable says where the source tree
// is. Without it the current directory must be the top of the tree.
std::string machines_directory() {
    const char* source = std::getenv("KORVEDIA_SOURCE_DIR");
    return std::string(source ? source : ".") + "/machines";
}

// Returns the names without their ending, as the built-in machines are called. A directory that
// cannot be opened gives an empty set, which the caller has to check before comparing.
std::set<std::string> files_in_machines_directory() {
    std::set<std::string> files;
    DIR* dir = ::opendir(machines_directory().c_str());
    if (dir == nullptr) return files;
    while (dirent* entry = ::readdir(dir)) {
        // Copied into a string at once, because the next readdir call may overwrite the entry.
        const std::string name = entry->d_name;
        // The length test keeps the subtraction from wrapping on short names and skips a file
        // called just ".toml". For "xt.toml" the comparison starts at 2 and leaves "xt".
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".toml") == 0) {
            files.insert(name.substr(0, name.size() - 5));
        }
    }
    ::closedir(dir);
    return files;
}

// Read in binary so that the bytes can be compared exactly. A file that cannot be opened gives an
// empty text, so the mismatch shows at the caller.
std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

sim::MachineConfig builtin(const std::string& name) {
    const MachineFileResult machine = load_builtin_machine(name);
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_FALSE(machine.error) << name << ": " << describe(*machine.error);
    return machine.config;
}

TEST(BuiltinMachines, EveryFileIsBuiltInAsItStandsAndReadsAndBuilds) {
    const std::set<std::string> files = files_in_machines_directory();
    // An empty set means the directory was not found; the message then shows which path was tried.
    ASSERT_FALSE(files.empty()) << machines_directory();
    const std::vector<std::string> names = builtin_machine_names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), files);
    // The sets above hide duplicates, so the counts are compared as well.
    EXPECT_EQ(names.size(), files.size()) << "a name twice";

    size_t count = 0;
    const EmbeddedMachineFile* embedded = embedded_machine_files(count);
    ASSERT_EQ(count, names.size());
    for (size_t i = 0; i < count; ++i) {
        const std::string name = embedded[i].name;
        SCOPED_TRACE(name);
        // Built from the pointer and the stated size, not up to a terminating zero, so a wrong
        // size shows as a difference too.
        EXPECT_EQ(std::string(embedded[i].text, embedded[i].size),
                  file_text(machines_directory() + "/" + name + ".toml"))
            << "the program carries the file as it is in the tree";
        const MachineFileResult machine = load_builtin_machine(name);
        ASSERT_FALSE(machine.error) << describe(*machine.error);
        EXPECT_EQ(machine.config.name, name);
        EXPECT_FALSE(machine.description.empty());
        // The machine list gives each machine one line, which a line break in a description would
        // split.
        EXPECT_EQ(machine.description.find('\n'), std::string::npos);
        // An empty text means that the configuration has no problem.
        EXPECT_EQ(sim::machine_config_problem(machine.config), "");
        EXPECT_NE(sim::build_simulated_pc(machine.config), nullptr);
    }
}

TEST(BuiltinMachines, DefaultComesFirstAndNamesMatchExactly) {
    const std::vector<std::string> names = builtin_machine_names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "default");
    // The default leads the list out of alphabetical order, so the first pair compared is names 1
    // and 2. The strict comparison also rules out equal neighbours.
    for (size_t i = 2; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]) << "by name";
    const std::set<std::string> present(names.begin(), names.end());
    for (const char* required :
         {"default", "no-adaptor", "no-ports", "corrupt-eeprom", "blank-eeprom", "type2", "ram-8k",
          "ram-fail", "netware", "driver-loaded", "ps2", "mono", "xt"}) {
        EXPECT_EQ(present.count(required), 1u) << required;
    }
    // No folding of case, no stripping of the ending and no directory part: a built-in name has to
    // match to the letter.
    for (const char* wrong : {"Default", "", "default.toml", "machines/default"}) {
        const MachineFileResult machine = load_builtin_machine(wrong);
        ASSERT_TRUE(machine.error) << "'" << wrong << "'";
        EXPECT_EQ(describe(*machine.error),
                  std::string("--machine: no built-in machine named '") + wrong + "'");
    }
}

TEST(BuiltinMachines, TheMachineListShowsEachWithTheDescriptionOfItsFile) {
    const std::vector<std::string> names = builtin_machine_names();
    size_t width = 0;
    for (const std::string& name : names) width = std::max(width, name.size());
    std::istringstream list(machine_list_text());
    std::string line;
    for (const std::string& name : names) {
        ASSERT_TRUE(std::getline(list, line)) << "no line for " << name;
        std::string column = name;
        // Pads the name to the longest one plus two spaces. With the 14 letters of
        // "corrupt-eeprom" the descriptions start at column 16, counted from 0.
        column.resize(width + 2, ' ');
        EXPECT_EQ(line, column + load_builtin_machine(name).description);
    }
    // Every name has used up its line by now, so anything left over belongs to no machine.
    EXPECT_FALSE(std::getline(list, line)) << "a line for no machine: " << line;
    // The first line is spelled out in full, which ties the test to the column width: a longer
    // machine name would shift the description and this text must then change with it.
    EXPECT_EQ(machine_list_text().rfind(
                  "default         386 at 33 MHz, DOS 6.22, 640 KB, colour; healthy Type I "
                  "adaptor (32 KB) on LPT1 0378h\n",
                  0),
              0u);
}

TEST(BuiltinMachines, DefaultIsTheHealthy386WithTheAdaptorOnLpt1) {
    const sim::MachineConfig from_file = builtin("default");
    // The same checks run on the machine read by name and on the one that supplies the values a
    // file leaves out, so that the two cannot drift apart.
    for (const sim::MachineConfig* machine : {&from_file, &default_machine_config()}) {
        const sim::MachineConfig& c = *machine;
        EXPECT_EQ(c.name, "default");
        EXPECT_EQ(c.pc.cpu, sim::CpuClass::I386);
        EXPECT_EQ(sim::cpu_clock_khz(c.pc), 33000u);
        EXPECT_EQ(c.pc.dos_major, 6);
        EXPECT_EQ(c.pc.dos_minor, 22);
        EXPECT_EQ(c.pc.memory_kb, 640);
        EXPECT_EQ(c.pc.video, sim::VideoKind::Colour);
        EXPECT_EQ(c.pc.keyboard, sim::KeyboardKind::Enhanced);
        EXPECT_FALSE(sim::is_ps2_model(c.pc.model_byte, c.pc.submodel_byte));
        ASSERT_EQ(c.lpt.size(), 1u);
        EXPECT_EQ(c.lpt[0].base, 0x378);
        EXPECT_EQ(c.lpt[0].input_mask, 0x20);
        EXPECT_EQ(c.lpt[0].input_value, 0x20);
        EXPECT_TRUE(c.lpt[0].reads_back);
        EXPECT_FALSE(c.lpt[0].printer);
        EXPECT_TRUE(c.adaptor.present);
        EXPECT_EQ(c.adaptor.lpt, 1);
        EXPECT_EQ(c.adaptor.link, 1);
        EXPECT_EQ(c.adaptor.ram_kb, 32);
        EXPECT_EQ(c.adaptor.eeprom, sim::EepromContents::Valid);
        EXPECT_EQ(c.adaptor.serial, 115203u);
        EXPECT_EQ(c.adaptor.manufactured.year, 1993);
        EXPECT_EQ(c.adaptor.manufactured.month, 12);
        EXPECT_EQ(c.adaptor.manufactured.day, 21);
        EXPECT_TRUE(c.adaptor.faults.empty());
        const sim::NetworkConfig& n = c.network;
        // The flags are copied into one list, so a failure says that something is loaded but not
        // which.
        for (bool loaded :
             {n.netbios, n.ipx, n.odi_lsl, n.ndis, n.adaptor_driver, n.packet_driver,
              n.netware_shell, n.banyan_vines, n.decnet, n.lantastic, n.lan_manager}) {
            EXPECT_FALSE(loaded);
        }
    }
}

TEST(BuiltinMachines, EachDiffersFromDefaultAsItsNameSays) {
    EXPECT_FALSE(builtin("no-adaptor").adaptor.present);
    // Taking the adaptor away leaves the port in place, unlike the machine without ports on the
    // next line.
    EXPECT_EQ(builtin("no-adaptor").lpt.size(), 1u);
    EXPECT_TRUE(builtin("no-ports").lpt.empty());
    EXPECT_EQ(builtin("corrupt-eeprom").adaptor.eeprom, sim::EepromContents::Corrupt);
    EXPECT_EQ(builtin("blank-eeprom").adaptor.eeprom, sim::EepromContents::Blank);
    EXPECT_EQ(builtin("type2").adaptor.link, 2);
    EXPECT_EQ(builtin("ram-8k").adaptor.ram_kb, 8);
    // Compared as a whole list, so a further fault besides the failing RAM would be noticed.
    EXPECT_EQ(builtin("ram-fail").adaptor.faults,
              std::vector<sim::AdaptorFault>{sim::AdaptorFault::RamFail});
    EXPECT_TRUE(builtin("netware").network.netware_shell);
    EXPECT_TRUE(builtin("netware").network.ipx);
    EXPECT_TRUE(builtin("driver-loaded").network.adaptor_driver);
    EXPECT_EQ(builtin("mono").pc.video, sim::VideoKind::Mono);

    const sim::MachineConfig ps2 = builtin("ps2");
    EXPECT_EQ(ps2.pc.model_byte, 0xFC);
    // The submodel is needed too, because the model byte FCh is shared with the PC/AT.
    EXPECT_EQ(ps2.pc.submodel_byte, 0x04);
    EXPECT_EQ(ps2.pc.ps2_port_mode, sim::Ps2PortMode::Compatible);
    EXPECT_TRUE(ps2.adaptor.present);

    const sim::MachineConfig xt = builtin("xt");
    EXPECT_EQ(xt.pc.cpu, sim::CpuClass::I8088);
    EXPECT_EQ(sim::cpu_clock_khz(xt.pc), 4770u);
    EXPECT_EQ(xt.pc.model_byte, 0xFE);
    EXPECT_EQ(xt.pc.dos_major, 3);
    EXPECT_EQ(xt.pc.dos_minor, 30);
    EXPECT_EQ(xt.pc.keyboard, sim::KeyboardKind::Standard);
    ASSERT_EQ(xt.lpt.size(), 1u);
    // The default has 20h here, so the file must override the mask and not just leave it out.
    EXPECT_EQ(xt.lpt[0].input_mask, 0);
    // What the file leaves out is the default's.
    EXPECT_EQ(xt.adaptor.serial, default_machine_config().adaptor.serial);
    EXPECT_EQ(xt.lpt[0].base, default_machine_config().lpt[0].base);
}

}  // namespace
}  // namespace host
