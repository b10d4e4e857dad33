// The .COM programs as the 8086 sees them: every instruction of their code
// is an 8086 instruction, except inside the two processor probes that run
// only once the processor has shown itself newer; and nothing in them waits
// for run-time initialisation that no C runtime will do.
//
// The code is disassembled from the .COM file itself (objdump, 8086 mode,
// one instruction per line). The compiler keeps its switch tables inside
// the code; where they lie comes from wdis of each object linked in, placed
// by the link map, so that table bytes are not read as instructions.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dosbox_session.h"
#include "link_map.h"

namespace {

using dos_memory::LinkMap;

struct Range {
    uint32_t begin;
    uint32_t end;  // one past the last byte
};

bool in_any(const std::vector<Range>& ranges, uint32_t address) {
    for (const Range& range : ranges) {
        if (address >= range.begin && address < range.end) return true;
    }
    return false;
}

// Opcodes that the 8086 does not have: the two-byte opcodes (0Fh, which the
// 8086 would run as POP CS), the FS and GS overrides, the operand- and
// address-size prefixes, and the 80186's PUSHA, POPA, BOUND, PUSH and IMUL
// with an immediate, INS and OUTS, shifts by an immediate count, ENTER and
// LEAVE.
bool is_8086_opcode(uint8_t opcode) {
    if (opcode == 0x0F) return false;
    if (opcode >= 0x60 && opcode <= 0x6F) return false;
    return opcode != 0xC0 && opcode != 0xC1 && opcode != 0xC8 && opcode != 0xC9;
}

bool is_8086_prefix(uint8_t byte) {
    return byte == 0xF0 || byte == 0xF2 || byte == 0xF3 || byte == 0x26 || byte == 0x2E ||
           byte == 0x36 || byte == 0x3E;
}

// The lines of `objdump -b binary -mi8086 --insn-width=16 -D` whose
// instruction is not an 8086 instruction or names a 32-bit register, an FS
// or GS operand or undecodable bytes; lines in `allowed` (the probes) and
// in `data` (tables inside the code) are not looked at.
std::vector<std::string> non_8086_lines(const std::string& disassembly,
                                        const std::vector<Range>& allowed,
                                        const std::vector<Range>& data) {
    static const std::regex line_form(R"(^\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t?(.*)$)");
    static const std::regex wide_operand(R"(%e[a-ds][xip]|%[fg]s|\(bad\))");
    std::vector<std::string> found;
    std::istringstream lines(disassembly);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, line_form)) continue;
        const uint32_t address = static_cast<uint32_t>(std::stoul(match[1], nullptr, 16));
        if (in_any(allowed, address) || in_any(data, address)) continue;
        std::vector<uint8_t> bytes;
        std::istringstream hex(match[2]);
        unsigned value = 0;
        while (hex >> std::hex >> value) bytes.push_back(static_cast<uint8_t>(value));
        size_t at = 0;
        while (at < bytes.size() && is_8086_prefix(bytes[at])) ++at;
        const bool opcode_ok = at < bytes.size() && is_8086_opcode(bytes[at]);
        const std::string text = match[3];
        if (!opcode_ok || std::regex_search(text, wide_operand)) found.push_back(line);
    }
    return found;
}

std::string tool_output(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
    return output;
}

std::string read_text(const std::string& path) {
    return tool_output("cat '" + path + "'");
}

// The stretch from a symbol to the next symbol above it.
Range symbol_range(const LinkMap& map, const std::string& name) {
    Range range = {0, 0};
    uint32_t address = 0;
    if (!map.symbol_address(name, address)) return range;
    range = {address, 0x10000};
    for (const LinkMap::Symbol& symbol : map.symbols) {
        if (symbol.address > range.begin && symbol.address < range.end) range.end = symbol.address;
    }
    return range;
}

// The tables inside the code of one object, at the addresses the link gave
// them: wdis shows them as DB and DW lines; a routine that the map also
// names tells where the object's code begins.
std::vector<Range> code_tables(const LinkMap& map, const std::string& module,
                               const std::string& listing) {
    static const std::regex routine_line(R"(^([0-9A-F]{4})\t+([^\t]+):\s*$)");
    static const std::regex data_line(R"(^([0-9A-F]{4})  ((?:[0-9A-F]{2} )+)\s*(DB\t.*|DW\t.*|[^\t]*)$)");
    std::vector<Range> tables;
    bool in_code = false;
    bool placed = false;
    long base = 0;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Segment: ", 0) == 0) {
            in_code = line.rfind("Segment: _TEXT ", 0) == 0;
            continue;
        }
        if (!in_code) continue;
        std::smatch match;
        if (!placed && std::regex_match(line, match, routine_line) &&
            match[2].str().rfind("L$", 0) != 0) {
            for (const LinkMap::Symbol& symbol : map.symbols) {
                if (symbol.module == module && symbol.name == match[2].str()) {
                    base = static_cast<long>(symbol.address) - std::stol(match[1], nullptr, 16);
                    placed = true;
                }
            }
        } else if (std::regex_match(line, match, data_line)) {
            const long offset = std::stol(match[1], nullptr, 16);
            const long bytes = static_cast<long>(match[2].length() / 3);
            tables.push_back({static_cast<uint32_t>(offset), static_cast<uint32_t>(offset + bytes)});
        }
    }
    EXPECT_TRUE(placed || tables.empty()) << "no routine of " << module << " found in the map";
    for (Range& table : tables) {
        table.begin = static_cast<uint32_t>(table.begin + base);
        table.end = static_cast<uint32_t>(table.end + base);
    }
    return tables;
}

// --- the checker itself, on a few hand-made lines ---------------------------

TEST(Non8086Lines, FindsEachKindOfNewerInstructionAndPassesThe8086Ones) {
    const std::string disassembly =
        "     100:\tfc                   \tcld\n"
        "     101:\tf3 aa                \trep stos %al,%es:(%di)\n"
        "     103:\t2e ff 1e 10 01       \tlcall  *%cs:0x110\n"
        "     108:\tc1 e0 04             \tshl    $0x4,%ax\n"      // 80186
        "     10b:\t6a 01                \tpush   $0x1\n"          // 80186
        "     10d:\tc9                   \tleave\n"                // 80186
        "     10e:\t0f 01 07             \tsgdtw  (%bx)\n"         // 286
        "     111:\t66 50                \tpush   %eax\n"          // size prefix
        "     113:\t64 8a 07             \tmov    %fs:(%bx),%al\n" // FS
        "     116:\tf3 0f b6 c0          \trepz movzbw %al,%ax\n"; // 386 behind a prefix
    const std::vector<std::string> found = non_8086_lines(disassembly, {}, {});
    ASSERT_EQ(found.size(), 7u);
    EXPECT_NE(found[0].find("shl"), std::string::npos);
    EXPECT_NE(found[6].find("movzbw"), std::string::npos);

    // The same newer lines inside an allowed stretch or a table pass.
    EXPECT_TRUE(non_8086_lines(disassembly, {{0x108, 0x111}}, {{0x111, 0x11A}}).empty());
}

// --- the real programs ----------------------------------------------------

// Both programs link the PC services, probes included.
class ComImage : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        base = dos_test::dos_build_file(GetParam());
        map = dos_memory::read_link_map(read_text(base + ".map"));
        ASSERT_GT(map.segment_bytes("_TEXT"), 0u) << "no _TEXT in " << base << ".map";
        ASSERT_FALSE(map.objects.empty());
    }
    std::string base;
    LinkMap map;
};

TEST_P(ComImage, EveryInstructionOutsideTheGuardedProbesIsAn8086Instruction) {
    const uint32_t code_end = map.segment_address("_TEXT") + map.segment_bytes("_TEXT");
    std::vector<Range> tables;
    for (const std::string& module : map.objects) {
        const std::vector<Range> found =
            code_tables(map, module, tool_output(std::string(KORVEDIA_WDIS) + " '" + module + "'"));
        tables.insert(tables.end(), found.begin(), found.end());
    }
    // SGDT runs once PUSH SP has shown a 286 or later; the EFLAGS probe once
    // SGDT has shown a 386 or later.
    std::vector<Range> probes;
    for (const char* probe : {"char unsigned __near probe_gdtr_sixth_byte()",
                              "char unsigned __near probe_alignment_flag_sticks()"}) {
        const Range range = symbol_range(map, probe);
        ASSERT_GT(range.end, range.begin) << probe << " not in the map";
        probes.push_back(range);
    }
    char bounds[96];
    std::snprintf(bounds, sizeof bounds, " --start-address=0x100 --stop-address=0x%x ", code_end);
    const std::string disassembly =
        tool_output(std::string(KORVEDIA_OBJDUMP) +
                    " -D -b binary -mi8086 --insn-width=16 --adjust-vma=0x100" + bounds + "'" +
                    base + ".COM'");
    ASSERT_TRUE(std::regex_search(disassembly, std::regex(R"(\n\s*100:\t)")))
        << "no code disassembled";

    const std::vector<std::string> found = non_8086_lines(disassembly, probes, tables);
    std::string listed;
    for (const std::string& line : found) listed += line + "\n";
    EXPECT_TRUE(found.empty()) << "not 8086 code:\n" << listed;

    // The probes themselves hold the newer instructions they exist for.
    EXPECT_FALSE(non_8086_lines(disassembly, {}, tables).empty());
}

// A global initialised at run time goes into the XI table (destructors into
// YI); the start-up runs neither, so both must be empty.
TEST_P(ComImage, NoRunTimeInitialiserOrFinaliserTable) {
    for (const char* table : {"XI", "YI"}) EXPECT_EQ(map.segment_bytes(table), 0u) << table;
}

INSTANTIATE_TEST_SUITE_P(Programs, ComImage,
                         ::testing::Values("KORVEDIA", "KEYSTUFF"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// The map reader on the form wlink writes, with a table that holds
// something.
TEST(LinkMapReader, ReadsSegmentsSymbolsAndModules) {
    const LinkMap map = dos_memory::read_link_map(
        "_TEXT                  CODE           DGROUP         0000:0000       00004cfe\n"
        "XI                     DATA           DGROUP         05f3:0004       00000006\n"
        "Module: /b/x.cpp.obj(/b/x.cpp.obj)\n"
        "0000:070d      short unsigned __near probe_shift_left_by_32()\n"
        "0000:0717+     char unsigned __near probe_gdtr_sixth_byte()\n"
        "0000:0720s     void __near <unique>::control( char unsigned )\n"
        "Module: /w/clibs.lib(i4d)\n"
        "00004c00       __I4D\n"
        "CONST2                 DATA           DGROUP         00005440        00000aea\n");
    EXPECT_EQ(map.segment_bytes("_TEXT"), 0x4cfeu);
    EXPECT_EQ(map.segment_bytes("XI"), 6u);
    EXPECT_EQ(map.segment_address("XI"), 0x5f34u);
    EXPECT_EQ(map.segment_bytes("YI"), 0u);
    EXPECT_EQ(map.segment_address("CONST2"), 0x5440u);
    ASSERT_EQ(map.objects.size(), 1u);
    EXPECT_EQ(map.objects[0], "/b/x.cpp.obj");
    ASSERT_EQ(map.symbols.size(), 4u);
    EXPECT_EQ(map.symbols[2].name, "void __near <unique>::control( char unsigned )");
    EXPECT_EQ(map.symbols[3].module, "/w/clibs.lib(i4d)");
    EXPECT_EQ(map.symbols[3].address, 0x4c00u);
    const Range probe = symbol_range(map, "char unsigned __near probe_gdtr_sixth_byte()");
    EXPECT_EQ(probe.begin, 0x717u);
    EXPECT_EQ(probe.end, 0x720u);
}

}  // namespace
