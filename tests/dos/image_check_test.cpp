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

// The bytes an object puts into the image outside its instructions, as
// wdis shows them (DB and DW lines), at the addresses the link gave them.
struct PlacedBytes {
    std::string segment;
    uint32_t address;
    std::vector<uint8_t> bytes;
    bool relocated;  // an address the linker fills in ("DW offset ...")
};

struct ObjectListing {
    std::string module;
    std::string text;  // wdis of the object
};

// A part of an object's listing: a segment, or a comdat (an inline
// function, kept once for the whole program), by its place in the listing.
typedef std::pair<std::string, int> PartKey;  // module, part number
const uint32_t kDiscarded = 0xFFFFFFFF;

// The linker lays each segment out from the objects' parts in link order,
// each part at its own alignment, an object's comdats right behind its own
// code; the result tells where each part begins. Where the map names a
// symbol of a part, the two must agree.
std::map<PartKey, uint32_t> part_bases(const LinkMap& map,
                                       const std::vector<ObjectListing>& listings) {
    static const std::regex segment_line(R"(^Segment: (\S+) (\S+) USE16 ([0-9A-F]{8}) bytes)");
    static const std::regex comdat_line(R"(^Comdat: (.+) SEGMENT \S+ '(\S+)' ([0-9A-F]{8}) bytes)");
    static const std::regex label_line(R"(^([0-9A-F]{4})\t+([^\t]+):\s*$)");
    const std::map<std::string, uint32_t> alignment = {
        {"BYTE", 1}, {"WORD", 2}, {"DWORD", 4}, {"PARA", 16}, {"PAGE", 256}};
    std::map<PartKey, uint32_t> base;
    std::map<std::string, uint32_t> next;  // by segment
    // An inline function's comdat is kept from the first object that has
    // it; one object may hold several comdats of the same name (member
    // pointer thunks), all of them distinct.
    std::map<std::string, std::string> comdat_owner;
    const auto place = [&](const std::string& segment, uint32_t align, uint32_t bytes) {
        if (next.count(segment) == 0) next[segment] = map.segment_address(segment);
        const uint32_t at = (next[segment] + align - 1) / align * align;
        next[segment] = at + bytes;
        return at;
    };
    for (const ObjectListing& listing : listings) {
        std::istringstream lines(listing.text);
        std::string line;
        int part = 0;
        while (std::getline(lines, line)) {
            std::smatch match;
            if (std::regex_search(line, match, segment_line)) {
                base[{listing.module, ++part}] =
                    place(match[1], alignment.at(match[2]),
                          static_cast<uint32_t>(std::stoul(match[3], nullptr, 16)));
            } else if (std::regex_search(line, match, comdat_line)) {
                const bool first =
                    comdat_owner.emplace(match[1], listing.module).first->second == listing.module;
                base[{listing.module, ++part}] =
                    first ? place(match[2], 1,
                                  static_cast<uint32_t>(std::stoul(match[3], nullptr, 16)))
                          : kDiscarded;
            } else if (std::regex_match(line, match, label_line)) {
                const uint32_t at = base[{listing.module, part}];
                if (at == kDiscarded) continue;
                const uint32_t laid_out =
                    at + static_cast<uint32_t>(std::stoul(match[1], nullptr, 16));
                for (const LinkMap::Symbol& symbol : map.symbols) {
                    if (symbol.module != listing.module || symbol.name != match[2].str()) continue;
                    EXPECT_EQ(symbol.address, laid_out) << symbol.name << " in " << listing.module;
                }
            }
        }
    }
    return base;
}

std::vector<PlacedBytes> placed_bytes(const ObjectListing& listing,
                                      const std::map<PartKey, uint32_t>& bases) {
    static const std::regex part_line(R"(^(?:Segment: (\S+) |Comdat: .+ SEGMENT \S+ '(\S+)' ))");
    static const std::regex data_line(
        R"(^([0-9A-F]{4})  ((?:[0-9A-F]{2} ){1,16})\s*(DB\t.*|DW\t.*|[^\t]*)$)");
    std::vector<PlacedBytes> found;
    std::string segment;
    int part = 0;
    std::istringstream lines(listing.text);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, part_line)) {
            segment = match[1].matched ? match[1].str() : match[2].str();
            ++part;
        } else if (std::regex_match(line, match, data_line)) {
            const uint32_t at = bases.at({listing.module, part});
            if (at == kDiscarded) continue;
            PlacedBytes placed;
            placed.segment = segment;
            placed.address = at + static_cast<uint32_t>(std::stoul(match[1], nullptr, 16));
            std::istringstream hex(match[2]);
            unsigned value = 0;
            while (hex >> std::hex >> value) placed.bytes.push_back(static_cast<uint8_t>(value));
            placed.relocated = match[3].str().find("offset") != std::string::npos;
            found.push_back(placed);
        }
    }
    return found;
}

// --- the checker itself, on a few hand-made lines ---------------------------

TEST(Non8086Lines, FindsEachKindOfNewerInstructionAndPassesThe8086Ones) {
    const std::string disassembly =
        "     100:\tfc                   \tcld\n"
        "     101:\tf3 aa                \trep stos %al,%es:(%di)\n"
        "     103:\t2e ff 1e 10 01       \tlcall  *%cs:0x110\n"
        "     108:\tc1 e0 04             \tshl    $0x4,%ax\n"       // 80186
        "     10b:\t6a 01                \tpush   $0x1\n"           // 80186
        "     10d:\tc9                   \tleave\n"                 // 80186
        "     10e:\t0f 01 07             \tsgdtw  (%bx)\n"          // 286
        "     111:\t66 50                \tpush   %eax\n"           // size prefix
        "     113:\t64 8a 07             \tmov    %fs:(%bx),%al\n"  // FS
        "     116:\tf3 0f b6 c0          \trepz movzbw %al,%ax\n";  // 386 behind a prefix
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
        read_listings();
    }
    // wdis of every object, and where the link put each of their segments.
    void read_listings() {
        for (const std::string& module : map.objects) {
            listings.push_back(
                {module, tool_output(std::string(KORVEDIA_WDIS) + " '" + module + "'")});
        }
        bases = part_bases(map, listings);
    }
    std::string base;
    LinkMap map;
    std::vector<ObjectListing> listings;
    std::map<PartKey, uint32_t> bases;
};

TEST_P(ComImage, EveryInstructionOutsideTheGuardedProbesIsAn8086Instruction) {
    const uint32_t code_end = map.segment_address("_TEXT") + map.segment_bytes("_TEXT");
    std::vector<Range> tables;
    for (const ObjectListing& listing : listings) {
        for (const PlacedBytes& placed : placed_bytes(listing, bases)) {
            if (placed.segment != "_TEXT") continue;
            tables.push_back(
                {placed.address, static_cast<uint32_t>(placed.address + placed.bytes.size())});
        }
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
    const std::string disassembly = tool_output(
        std::string(KORVEDIA_OBJDUMP) + " -D -b binary -mi8086 --insn-width=16 --adjust-vma=0x100" +
        bounds + "'" + base + ".COM'");
    ASSERT_TRUE(std::regex_search(disassembly, std::regex(R"(\n\s*100:\t)")))
        << "no code disassembled";

    const std::vector<std::string> found = non_8086_lines(disassembly, probes, tables);
    std::string listed;
    for (const std::string& line : found) listed += line + "\n";
    EXPECT_TRUE(found.empty()) << "not 8086 code:\n" << listed;

    // The probes themselves hold the newer instructions they exist for.
    EXPECT_FALSE(non_8086_lines(disassembly, {}, tables).empty());
}

// Every constant and table byte of every object stands in the file as the
// object holds it (addresses the linker fills in left aside): the linker's
// own .COM output once wrote some of them wrongly.
TEST_P(ComImage, HoldsEveryConstantByteOfItsObjects) {
    const std::string image = read_text(base + ".COM");
    ASSERT_FALSE(image.empty());
    size_t compared = 0;
    size_t wrong = 0;
    for (const ObjectListing& listing : listings) {
        for (const PlacedBytes& placed : placed_bytes(listing, bases)) {
            if (placed.relocated) continue;
            for (size_t i = 0; i < placed.bytes.size(); ++i) {
                const size_t at = placed.address + i - 0x100;
                ASSERT_LT(at, image.size()) << listing.module << " " << placed.segment;
                ++compared;
                if (static_cast<uint8_t>(image[at]) == placed.bytes[i]) continue;
                if (++wrong <= 8) {
                    ADD_FAILURE() << listing.module << " " << placed.segment << ": byte at "
                                  << std::hex << placed.address + i << "h differs";
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(compared, 100u);
}

// A global initialised at run time goes into the XI table (destructors into
// YI); the start-up runs neither, so both must be empty.
TEST_P(ComImage, NoRunTimeInitialiserOrFinaliserTable) {
    for (const char* table : {"XI", "YI"}) EXPECT_EQ(map.segment_bytes(table), 0u) << table;
}

INSTANTIATE_TEST_SUITE_P(Programs, ComImage, ::testing::Values("KORVEDIA", "KEYSTUFF"),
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
