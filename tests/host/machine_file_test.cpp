// Machine files: every key of the schema reaches the description, missing
// keys keep the default machine's values, and every mistake names its line.
#include "host/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace host {
namespace {

// Turns TOML text into machine descriptions and compares the fields, or the line and the start of
// the message when the text is refused. All tests but one go through this helper, which hands the
// parser a source name for messages, the temporary directory in which relative image names are
// looked up, and m as the name of a machine whose text gives none. The result holds an error or a
// config to read. Where keys are left out, the expected values are those of the default machine.
// The remaining test goes a level up, to the lookup that takes a preset's name or a file's path.
MachineFileResult parse(const std::string& text) {
    return parse_machine_file(text, "m.toml", ::testing::TempDir(), "m");
}

TEST(MachineFile, AnEmptyFileIsTheDefaultMachine) {
    const MachineFileResult result = parse("");
    // The message is streamed on failure alone, so the error is dereferenced just when there is
    // one. Stopping here keeps the lines below from reading the config of a refused file.
    ASSERT_FALSE(result.error) << describe(*result.error);
    const sim::MachineConfig& config = result.config;
    const sim::MachineConfig& standard = default_machine_config();
    // The name comes from the helper and not from the default machine, since the text has no name
    // key.
    EXPECT_EQ(config.name, "m");
    EXPECT_EQ(config.pc.model_byte, standard.pc.model_byte);
    EXPECT_EQ(config.pc.cpu, standard.pc.cpu);
    EXPECT_EQ(config.pc.mhz, standard.pc.mhz);
    ASSERT_EQ(config.lpt.size(), 1u);
    EXPECT_EQ(config.lpt[0].base, 0x378);
    EXPECT_EQ(config.lpt[0].input_mask, 0x20);
    EXPECT_TRUE(config.adaptor.present);
    EXPECT_EQ(config.adaptor.serial, 115203u);
}

// UTF-8 where TOML allows it, in quoted texts and comments, is read as it
// is, characters in the TOML parser's holes among it; so is a byte order
// mark at the start, and a blank the parser knows after a line-joining
// backslash.
TEST(MachineFile, NonAsciiTextInStringsAndCommentsIsRead) {
    struct Case {
        std::string text;
        std::string description;
    };
    const std::vector<Case> cases = {
        {"description = \"caf\xC3\xA9 \xE3\x80\x81 \xEF\xBB\xBE\" # \xC3\xA9\n",
         "caf\xC3\xA9 \xE3\x80\x81 \xEF\xBB\xBE"},
        {"# r\xC3\xA9sum\xC3\xA9\ndescription = '\xD2\x99'\n", "\xD2\x99"},
        {"\xEF\xBB\xBF"
         "description = \"x\"\n",
         "x"},
        {"description = \"\"\"\n\xC3\xA9\\u00e9\n\"\"\"\n", "\xC3\xA9\xC3\xA9\n"},
        {"description = '''a\\\n\xC3\xA9'''\n", "a\\\n\xC3\xA9"},
        {"description = \"\"\"a\\\n \xC2\xA0"
         "b\xC3\xA9\"\"\"\n",
         "ab\xC3\xA9"},
        // Just outside a hole the parser says "not a blank" after a backslash.
        {"description = \"\"\"a\\\n\xE2\xB1\x9D\xE3\x81\x98\"\"\"\n", "a\xE2\xB1\x9D\xE3\x81\x98"},
    };
    for (const Case& c : cases) {
        const MachineFileResult result = parse(c.text);
        ASSERT_FALSE(result.error) << c.text << ": " << describe(*result.error);
        EXPECT_EQ(result.description, c.description) << c.text;
    }
    // A quoted key may hold them too; it is then a key no machine file has.
    const MachineFileResult key = parse("description = \"k\"\n\"\xC3\xA9\" = 1\n");
    ASSERT_TRUE(key.error);
    EXPECT_EQ(key.error->line, 2);
    EXPECT_NE(key.error->problem.find("unknown key"), std::string::npos) << key.error->problem;
}

TEST(MachineFile, EveryKeyOfTheSchemaIsRead) {
    // Ports are counted from 1 in file order, and the entry with base 0, a hole, still takes a
    // place: lpt = 3 puts the adaptor on the port at 0x278, the one with reads_back off.
    const MachineFileResult result = parse(R"(
name = "bench"
description = "a test bench"
[pc]
model = "PC/XT"
cpu = "8088"
mhz = 4.77
dos = "3.30"
memory_kb = 512
ebda_kb = 4
boot_program_kb = 2
video = "mono"
keyboard = "standard"
date = 1994-02-03T04:05:06
ps2_port_mode = "extended"
printer_extension = true

[[lpt]]
base = 0x3BC
printer = true

[[lpt]]
base = 0
[[lpt]]
base = 0x278
input_mask = 0
input_value = 0
open_collector = true
reads_back = false

[adaptor]
present = true
lpt = 3
link = 2
ram_kb = 8
eeprom = "corrupt"
serial = 42
manufactured = 1995-06-07
faults = ["ram-fail", "eeprom-slow", "carrier-sense-wrong"]
ram_fail_address = 0x2345
ram_fail_bit = 6
eeprom_slow_cycle_us = 20000

[[adaptor.plug_events]]
at_us = 5000000
[[adaptor.plug_events]]
after_port_accesses = 100
plugged = true

[network]
netware_shell = true
ipx = true
lsl_multiplex = 0xFF
)");
    ASSERT_FALSE(result.error) << describe(*result.error);
    const sim::MachineConfig& c = result.config;
    EXPECT_EQ(c.name, "bench");
    EXPECT_EQ(c.pc.model_byte, 0xFE);
    EXPECT_EQ(c.pc.cpu, sim::CpuClass::I8088);
    // 4.77 MHz is kept as 4770 kHz, not rounded to 5 MHz.
    EXPECT_EQ(sim::cpu_clock_khz(c.pc), 4770u);
    // The text 3.30 is split at the dot: major 3 and minor 30, not minor 3.
    EXPECT_EQ(c.pc.dos_major, 3);
    EXPECT_EQ(c.pc.dos_minor, 30);
    EXPECT_EQ(c.pc.memory_kb, 512);
    EXPECT_EQ(c.pc.ebda_kb, 4);
    EXPECT_EQ(c.pc.boot_program_kb, 2);
    EXPECT_EQ(c.pc.video, sim::VideoKind::Mono);
    EXPECT_EQ(c.pc.keyboard, sim::KeyboardKind::Standard);
    EXPECT_EQ(c.pc.power_on_time.year, 1994);
    EXPECT_EQ(c.pc.power_on_time.second, 6);
    EXPECT_EQ(c.pc.ps2_port_mode, sim::Ps2PortMode::Extended);
    EXPECT_TRUE(c.pc.printer_extension);
    ASSERT_EQ(c.lpt.size(), 3u);
    EXPECT_EQ(c.lpt[0].base, 0x3BC);
    EXPECT_TRUE(c.lpt[0].printer);
    EXPECT_EQ(c.lpt[0].input_mask, 0x20);  // untouched keys keep their defaults
    EXPECT_EQ(c.lpt[1].base, 0);
    EXPECT_EQ(c.lpt[2].input_mask, 0);
    EXPECT_TRUE(c.lpt[2].open_collector);
    EXPECT_FALSE(c.lpt[2].reads_back);
    EXPECT_EQ(c.adaptor.lpt, 3);
    EXPECT_EQ(c.adaptor.link, 2);
    EXPECT_EQ(c.adaptor.ram_kb, 8);
    EXPECT_EQ(c.adaptor.eeprom, sim::EepromContents::Corrupt);
    EXPECT_EQ(c.adaptor.serial, 42u);
    EXPECT_EQ(c.adaptor.manufactured.month, 6);
    EXPECT_EQ(c.adaptor.faults, (std::vector<sim::AdaptorFault>{
                                    sim::AdaptorFault::RamFail, sim::AdaptorFault::EepromSlow,
                                    sim::AdaptorFault::CarrierSenseWrong}));
    EXPECT_EQ(c.adaptor.ram_fail_address, 0x2345);
    EXPECT_EQ(c.adaptor.ram_fail_bit, 6);
    EXPECT_EQ(c.adaptor.eeprom_slow_cycle_us, 20000u);
    // The first event has a time and no plugged key, so it unplugs. The second counts port
    // accesses, and its 100 may follow 5000000; two times in that order would be refused.
    ASSERT_EQ(c.adaptor.plug_events.size(), 2u);
    EXPECT_EQ(c.adaptor.plug_events[0].trigger, sim::PlugTrigger::VirtualTimeUs);
    EXPECT_EQ(c.adaptor.plug_events[0].at, 5000000u);
    EXPECT_FALSE(c.adaptor.plug_events[0].plugged);
    EXPECT_EQ(c.adaptor.plug_events[1].trigger, sim::PlugTrigger::PortAccesses);
    EXPECT_TRUE(c.adaptor.plug_events[1].plugged);
    EXPECT_TRUE(c.network.netware_shell);
    EXPECT_TRUE(c.network.ipx);
    EXPECT_FALSE(c.network.netbios);
    EXPECT_EQ(c.network.lsl_multiplex, 0xFF);
}

// The processor clock in MHz or kHz, whole or not, from 1 to 1000 MHz, kept
// to the Hz; and every processor the file can name.
TEST(MachineFile, ProcessorClocksAndClasses) {
    struct Case {
        const char* text;
        sim::CpuClass cpu;
        uint32_t hz;
        bool sixteen_bit_bus;  // the 8086 and 80186, not the 8088 and 80188
    };
    // The 8086 and 80186 share the classes of the 8088 and 80188, so the bus flag alone tells them
    // apart. 5689.6 kHz must come out as 5689600 Hz, with no loss of the fraction. Both limits
    // appear: 1000 kHz is 1 MHz, and 1000000 kHz is the same clock as 1000 MHz. The last row names
    // no processor and gets the default machine's 386 class.
    const Case cases[] = {
        {"cpu = \"386\"\nmhz = 33\n", sim::CpuClass::I386, 33000000, false},
        {"cpu = \"8086\"\nmhz = 4.77\n", sim::CpuClass::I8088, 4770000, true},
        {"cpu = \"8088\"\nmhz = 4.77\n", sim::CpuClass::I8088, 4770000, false},
        {"cpu = \"80186\"\nkhz = 2676\n", sim::CpuClass::I80188, 2676000, true},
        {"cpu = \"80188\"\nmhz = 8\n", sim::CpuClass::I80188, 8000000, false},
        {"cpu = \"286\"\nkhz = 5689.6\n", sim::CpuClass::I286, 5689600, false},
        {"cpu = \"486\"\nkhz = 300000\n", sim::CpuClass::I486, 300000000, false},
        {"cpu = \"486\"\nmhz = 1000\n", sim::CpuClass::I486, 1000000000, false},
        {"cpu = \"pentium\"\nkhz = 1000000\n", sim::CpuClass::Pentium, 1000000000, false},
        {"khz = 1000\n", sim::CpuClass::I386, 1000000, false},
    };
    for (const Case& c : cases) {
        const MachineFileResult result = parse(std::string("[pc]\n") + c.text);
        ASSERT_FALSE(result.error) << c.text << describe(*result.error);
        EXPECT_EQ(result.config.pc.cpu, c.cpu) << c.text;
        EXPECT_EQ(result.config.pc.sixteen_bit_bus, c.sixteen_bit_bus) << c.text;
        EXPECT_EQ(sim::cpu_clock_hz(result.config.pc), c.hz) << c.text;
        // mhz holds the clock rounded to the nearest whole MHz: 4770000 + 500000 is 5270000, which
        // divides down to 5, while 2676000 gives 3 and 5689600 gives 6.
        EXPECT_EQ(result.config.pc.mhz, (c.hz + 500000) / 1000000) << c.text;
    }
}

TEST(MachineFile, ModelBytesDosNumbersAndNoPorts) {
    // lpt = [] has to stand before the first table heading, or TOML would read it as a key of
    // [pc]. An empty list means no ports, where leaving lpt out gives the default one. The adaptor
    // is switched off because it would otherwise sit on a port entry that does not exist, which is
    // refused.
    const MachineFileResult result = parse(
        "lpt = []\n[pc]\nmodel_byte = 0xF8\nsubmodel_byte = 0x19\ndos = 5\n[adaptor]\npresent = "
        "false\n");
    ASSERT_FALSE(result.error) << describe(*result.error);
    EXPECT_EQ(result.config.pc.model_byte, 0xF8);
    EXPECT_EQ(result.config.pc.submodel_byte, 0x19);
    EXPECT_EQ(result.config.pc.dos_major, 5);
    // A whole number gives the major version, with minor 0.
    EXPECT_EQ(result.config.pc.dos_minor, 0);
    EXPECT_TRUE(result.config.lpt.empty());
}

TEST(MachineFile, AnEepromImageFileBesideTheMachineFile) {
    const std::string image = ::testing::TempDir() + "/record.bin";
    {
        std::ofstream file(image, std::ios::binary);
        // Byte n holds n, so word 1 is made of bytes 2 and 3, high byte first: 0x0203.
        for (int i = 0; i < 128; ++i) file.put(static_cast<char>(i));
    }
    // The bare name is found because the helper passes the temporary directory, where the image
    // was just written.
    const MachineFileResult result = parse("[adaptor]\neeprom = \"record.bin\"\n");
    ASSERT_FALSE(result.error) << describe(*result.error);
    EXPECT_EQ(result.config.adaptor.eeprom, sim::EepromContents::Image);
    EXPECT_EQ(result.config.adaptor.eeprom_image[1], 0x0203);
    std::remove(image.c_str());
}

TEST(MachineFile, StartModeAndBiosKeys) {
    // 50 rows go with text mode 1; the table of mistakes below has them refused for mode 0x13.
    const MachineFileResult result = parse(R"(
[pc]
video_mode = 0x01
text_rows = 50
bios = "dosbox"
)");
    ASSERT_FALSE(result.error) << describe(*result.error);
    EXPECT_EQ(result.config.pc.video_mode, 0x01);
    EXPECT_EQ(result.config.pc.text_rows, 50);
    EXPECT_EQ(result.config.pc.bios, sim::BiosKind::Dosbox);
    const MachineFileResult standard = parse("");
    EXPECT_EQ(standard.config.pc.video_mode, 3);
    EXPECT_EQ(standard.config.pc.text_rows, 25);
    EXPECT_EQ(standard.config.pc.bios, sim::BiosKind::Ibm);
}

TEST(MachineFile, MistakesNameTheLineAndTheProblem) {
    struct Case {
        const char* text;
        // Counted from 1. A wrong value is reported at its own line; a mistake in how the keys of
        // one port or plug event fit together is reported at its [[ ]] heading.
        int line;
        // Start of the expected message. It is empty for two errors in the TOML itself, where the
        // line is still checked but the wording is left open.
        const char* problem_start;
    };
    // Some rows turn on arithmetic. 128 KB less 60 and 5 leaves 63, one short of the 64 needed. An
    // input_value of 0x60 under a mask of 0x20 has the stray bit 0x40. Mode 0x0A lies within 0x00
    // to 0x13 but in the gap between the two allowed ranges, so its message differs from that for
    // 0x14. With four ports, the fourth address would need the word at 40:0Eh, which the EBDA's
    // segment takes. Refused numbers are repeated in the style of their key: 0x100 for a model
    // byte, 1024 for a size.
    const Case cases[] = {
        {"[pc]\ncpu = \"386\"\nspeed = 3\n", 3, "unknown key 'speed' in [pc]"},
        {"colour = true\n", 1, "unknown key 'colour' at the top level"},
        {"[pc]\ncpu = \"68000\"\n", 2, "pc.cpu must be one of \"8088\""},
        {"[pc]\nmhz = 0\n", 2, "pc.mhz must be 1 to 1000"},
        {"[pc]\nmhz = 1000.001\n", 2, "pc.mhz must be 1 to 1000"},
        {"[pc]\nkhz = 999\n", 2, "pc.khz must be 1000 to 1000000"},
        {"[pc]\nkhz = \"fast\"\n", 2, "pc.khz must be a number such as 5690 or 5689.6"},
        {"[pc]\nmhz = \"fast\"\n", 2, "pc.mhz must be a number"},
        {"[pc]\nmemory_kb = 1024\n", 2, "pc.memory_kb must be 64 to 640, not 1024"},
        {"[pc]\nmemory_kb = 640.0\n", 2, "pc.memory_kb must be a whole number"},
        {"[pc]\nebda_kb = 256\n", 2, "pc.ebda_kb must be 0 to 255, not 256"},
        {"[pc]\nboot_program_kb = -1\n", 2, "pc.boot_program_kb must be 0 to 576"},
        {"[pc]\nmemory_kb = 128\nebda_kb = 60\nboot_program_kb = 5\n", 2,
         "pc.memory_kb less pc.ebda_kb and pc.boot_program_kb must leave INT 12h at least 64"},
        {"[[lpt]]\n[[lpt]]\nbase=0x278\n[[lpt]]\nbase=0x3BC\n[[lpt]]\nbase=0x2BC\n[pc]\n"
         "ebda_kb = 1\n",
         9, "pc.ebda_kb: 40:0Eh holds the EBDA's segment, so at most three lpt entries"},
        {"[pc]\ndos = \"six\"\n", 2, "pc.dos must be a DOS version"},
        {"[pc]\nvideo = \"vga\"\n", 2, "pc.video must be one of"},
        {"[pc]\nkeyboard = 101\n", 2, "pc.keyboard must be a quoted text"},
        {"[pc]\ndate = 1975-01-01T00:00:00\n", 2, "pc.date must lie in the years 1980 to 2099"},
        {"[pc]\ndate = \"today\"\n", 2, "pc.date must be a date and time"},
        {"[pc]\ndate = 1994-01-01T00:00:00Z\n", 2, "pc.date is the PC's local time"},
        {"[pc]\nmodel = \"Amiga\"\n", 2, "pc.model must be one of"},
        {"[pc]\nmodel = \"PC/AT\"\nmodel_byte = 0xFC\n", 3, "give pc.model or pc.model_byte"},
        {"[pc]\nmodel_byte = 0x100\n", 2, "pc.model_byte must be 0x00 to 0xFF, not 0x100"},
        {"[pc]\nprinter_extension = 1\n", 2, "pc.printer_extension must be true or false"},
        {"[pc]\nbios = \"phoenix\"\n", 2, "pc.bios must be one of \"ibm\""},
        {"[pc]\nvideo_mode = 7\n", 2, "pc.video_mode must be 0 to 6 or 0x0D to 0x13"},
        {"[pc]\nvideo_mode = 0x0A\n", 2, "pc.video_mode must be 0 to 6 or 0x0D to 0x13"},
        {"[pc]\nvideo_mode = 0x14\n", 2, "pc.video_mode must be 0x00 to 0x13, not 0x14"},
        {"[pc]\ntext_rows = 43\n", 2, "pc.text_rows must be 25, 28 or 50, not 43"},
        {"[pc]\nvideo_mode = 0x13\ntext_rows = 50\n", 3, "pc.text_rows other than 25 needs"},
        {"[pc]\nvideo = \"mono\"\nvideo_mode = 3\n", 3, "a mono display is always in mode 7"},
        {"pc = 3\n", 1, "[pc] must be a table"},
        {"[[lpt]]\nbase = 0x10\n", 2, "lpt.base must be 0 (a hole) or from 0x100 on"},
        {"[[lpt]]\nbase = 0x378\nwidth = 8\n", 3, "unknown key 'width' in [[lpt]] 1"},
        {"[[lpt]]\ninput_mask = 0x20\ninput_value = 0x60\n", 1, "lpt.input_value has bits"},
        {"[[lpt]]\n[[lpt]]\nbase=0x278\n[[lpt]]\nbase=0x3BC\n[[lpt]]\nbase=0x2BC\n[[lpt]]\n"
         "base=0x1BC\n",
         1, "at most 4 parallel ports"},
        {"lpt = 5\n", 1, "lpt must be a list of ports"},
        {"[adaptor]\nram_kb = 16\n", 2, "adaptor.ram_kb must be 8 or 32"},
        {"[adaptor]\nlink = 3\n", 2, "adaptor.link must be 1 or 2, not 3"},
        {"[adaptor]\nserial = 1000000\n", 2, "adaptor.serial must be 0 to 999999"},
        {"[adaptor]\nfaults = [\"smoke\"]\n", 2, "each of adaptor.faults must be one of"},
        {"[adaptor]\nfaults = \"ram-fail\"\n", 2, "adaptor.faults must be a list"},
        {"[adaptor]\neeprom = \"missing.bin\"\n", 2, "adaptor.eeprom is \"valid\""},
        {"[adaptor]\nmanufactured = 1993\n", 2, "adaptor.manufactured must be a date"},
        {"[adaptor]\nram_fail_bit = 8\n", 2, "adaptor.ram_fail_bit must be 0 to 7"},
        {"[[adaptor.plug_events]]\nplugged = true\n", 1, "each plug event gives exactly one"},
        {"[[adaptor.plug_events]]\nat_us = 5\nafter_port_accesses = 3\n", 1,
         "each plug event gives exactly one"},
        {"[[adaptor.plug_events]]\nat_us = 50\n[[adaptor.plug_events]]\nat_us = 5\n", 3,
         "plug events must be listed in time order"},
        {"[network]\nnetware = true\n", 2, "unknown key 'netware' in [network]"},
        {"[network]\nipx = \"yes\"\n", 2, "network.ipx must be true or false"},
        {"[network]\nlsl_multiplex = 0x10\n", 2, "network.lsl_multiplex must be 0x80 to 0xFF"},
        {"[pc]\ncpu = 386\ncpu = 486\n", 3, ""},  // TOML: a key defined twice
        {"[pc\n", 1, ""},                         // TOML syntax
        // Syntax the TOML library asserts cannot reach where it does (a
        // debug build aborted on each): its own error instead.
        {"[pc]\n[[\\]]\n", 2, "Error while parsing key"},
        {"[pc]\nmhz = [}\n", 2, "Error while parsing value"},
        {"[pc]\ndate = 1979-05-27T:\n", 2, "Error while parsing time"},
        {"[adaptor]\nlpt = 2\n", 2, "the adaptor is on lpt entry 2"},  // no second port
    };
    for (const Case& c : cases) {
        const MachineFileResult result = parse(c.text);
        ASSERT_TRUE(result.error) << c.text;
        EXPECT_EQ(result.error->source, "m.toml");
        EXPECT_EQ(result.error->line, c.line) << c.text << " gave: " << describe(*result.error);
        // rfind from position 0 is a prefix test, and an empty start matches any message; that is
        // why the next check asks for some text.
        EXPECT_EQ(result.error->problem.rfind(c.problem_start, 0), 0u)
            << c.text << " gave: " << describe(*result.error);
        EXPECT_FALSE(result.error->problem.empty());
    }
}

// A huge bad key or value is quoted by its start only.
TEST(MachineFile, AMessageQuotesAShortExcerptOfHugeInput) {
    const std::string huge(100 * 1024, 'k');
    const std::string start(kMaxQuotedBytes, 'k');
    struct Case {
        std::string text;
        std::string problem_start;
    };
    const std::vector<Case> cases = {
        {huge + " = 1\n", "unknown key '" + start + "...' at the top level"},
        {"[pc]\nvideo = \"" + huge + "\"\n", "pc.video must be one of"},
        {"[pc]\nmodel = \"" + huge + "\"\n", "pc.model must be one of"},
        {"[adaptor]\neeprom = \"" + huge + "\"\n", "adaptor.eeprom"},
    };
    for (const Case& c : cases) {
        const MachineFileResult result = parse(c.text);
        ASSERT_TRUE(result.error);
        const std::string line = describe(*result.error);
        // Looked for anywhere in the line, since describe puts the source and the line number in
        // front of the problem.
        EXPECT_NE(line.find(c.problem_start), std::string::npos) << line.substr(0, 200);
        EXPECT_LT(line.size(), 600u) << line.substr(0, 200);
        // The EEPROM message is held to its key and the length limit alone; the other three must
        // show the first kMaxQuotedBytes letters and then three dots.
        if (c.problem_start != "adaptor.eeprom") {
            EXPECT_NE(line.find(start + "..."), std::string::npos) << line.substr(0, 200);
        }
    }
}

TEST(MachineFile, PresetNamesFilesAndUnknownNames) {
    const MachineFileResult preset = resolve_machine("xt");
    ASSERT_FALSE(preset.error);
    EXPECT_EQ(preset.config.name, "xt");
    EXPECT_EQ(preset.config.pc.keyboard, sim::KeyboardKind::Standard);

    // pentium is a word for pc.cpu but names no machine, so the message points to the list of
    // built-in ones.
    const MachineFileResult unknown = resolve_machine("pentium");
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(describe(*unknown.error),
              "--machine: no built-in machine or machine file named 'pentium' (korvedia "
              "--list-machines shows the built-in ones)");

    const MachineFileResult missing = resolve_machine("/nonexistent/pc.toml");
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(describe(*missing.error), "/nonexistent/pc.toml: no such machine file");

    const std::string path = ::testing::TempDir() + "/slow-xt.toml";
    {
        std::ofstream file(path);
        file << "[pc]\ncpu = \"8088\"\nmhz = 8\n";
    }
    const MachineFileResult file = resolve_machine(path);
    ASSERT_FALSE(file.error) << describe(*file.error);
    // With no name key the machine is named after the file, without directory and extension.
    EXPECT_EQ(file.config.name, "slow-xt");
    EXPECT_EQ(file.config.pc.mhz, 8);
    std::remove(path.c_str());
}

// The keys of the rarer cases: a port left at 5Ah, a listed address with no
// port, the SNI's own faults, checks answered in part and software on 69h.
TEST(MachineFile, KeysOfPartAnswersAndOfFaultsOfOnePath) {
    // The numbers in [network] must not collide. The LSL answers C0h by default, so lsl_multiplex
    // moves it to 0xC1 and leaves 0xC0 to the other program; the packet driver has vector 0x69 and
    // the other program 0x70. Two programs on one number are refused, as the mistakes below show.
    const MachineFileResult result = parse(R"(
[[lpt]]
base = 0x378
power_on_data = 0x5A
[[lpt]]
base = 0x278
present = false

[adaptor]
faults = ["sni-no-rdc", "sni-no-transmit", "sni-no-receive", "sni-data-error"]

[network]
netbios = true
netbios_return_code = 0xFB
redirector = true
netware_shell = true
netware_station_number = false
odi_lsl = true
lsl_multiplex = 0xC1
other_multiplex = 0xC0
packet_driver = true
packet_driver_vector = 0x69
other_vector = 0x70
)");
    ASSERT_FALSE(result.error) << describe(*result.error);
    const sim::MachineConfig& c = result.config;
    ASSERT_EQ(c.lpt.size(), 2u);
    EXPECT_EQ(c.lpt[0].power_on_data, 0x5A);
    EXPECT_TRUE(c.lpt[0].present);
    // The second port leaves power_on_data out and gets 0, so the first port's 0x5A does not carry
    // over.
    EXPECT_EQ(c.lpt[1].power_on_data, 0x00);
    EXPECT_FALSE(c.lpt[1].present);
    EXPECT_EQ(c.adaptor.faults,
              (std::vector<sim::AdaptorFault>{
                  sim::AdaptorFault::SniNoRdc, sim::AdaptorFault::SniNoTransmit,
                  sim::AdaptorFault::SniNoReceive, sim::AdaptorFault::SniDataError}));
    EXPECT_EQ(c.network.netbios_return_code, 0xFB);
    EXPECT_TRUE(c.network.redirector);
    // The station number is off while the shell itself is on, the case of a check answered in
    // part.
    EXPECT_FALSE(c.network.netware_station_number);
    EXPECT_EQ(c.network.other_multiplex, 0xC0);
    EXPECT_EQ(c.network.packet_driver_vector, 0x69);
    EXPECT_EQ(c.network.other_vector, 0x70);

    struct Mistake {
        const char* text;
        const char* problem_start;
    };
    // Three rows need no second value in the text to clash with: the adaptor sits on entry 1
    // unless told otherwise, DECnet takes vector 69h, and the LSL answers C0h when no number is
    // set.
    const Mistake mistakes[] = {
        {"[[lpt]]\npower_on_data = 0x100\n", "lpt.power_on_data must be 0x00 to 0xFF, not 0x100"},
        {"[[lpt]]\npresent = 0\n", "lpt.present must be true or false"},
        {"[[lpt]]\npresent = false\n", "the adaptor is on lpt entry 1, which is no parallel port"},
        {"[network]\nother_vector = 0x21\n",
         "network.other_vector must be 0 (none) or 0x60 to 0xFF, a user vector, not 0x21"},
        {"[network]\ndecnet = true\nother_vector = 0x69\n",
         "the other program and DECnet both hook vector 69h"},
        {"[network]\nodi_lsl = true\nother_multiplex = 0xC0\n",
         "the LSL and the other program both answer multiplex number C0h"},
    };
    for (const Mistake& m : mistakes) {
        const MachineFileResult refused = parse(m.text);
        ASSERT_TRUE(refused.error) << m.text;
        EXPECT_EQ(refused.error->problem.rfind(m.problem_start, 0), 0u)
            << m.text << " gave: " << describe(*refused.error);
    }
}

// Every word a key takes is known whatever its case, as names are.
TEST(MachineFile, ChoiceWordsIgnoreCase) {
    // eeprom takes a word or a file name, so VALID in capitals must be known as the word and not
    // looked up as an image file.
    const MachineFileResult result =
        parse("[pc]\ncpu = \"PENTIUM\"\nvideo = \"Mono\"\n[adaptor]\neeprom = \"VALID\"\n");
    ASSERT_FALSE(result.error) << describe(*result.error);
    EXPECT_EQ(result.config.pc.cpu, sim::CpuClass::Pentium);
    EXPECT_EQ(result.config.pc.video, sim::VideoKind::Mono);
    EXPECT_EQ(result.config.adaptor.eeprom, sim::EepromContents::Valid);
}

}  // namespace
}  // namespace host
