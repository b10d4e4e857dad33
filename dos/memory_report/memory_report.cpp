// The DOS build's size and memory report: how large KORVEDIA.COM is, and
// how much of its one 64 KB segment the program can need at the most, from
// the bottom (program segment prefix, code, constants, data, zeroed data,
// the heap's two 4096-byte save buffers and the loopback frame) and from
// the top (the stack of the deepest call chain of the image's code, plus
// what firmware and interrupts put on the same stack). Prints the report
// and writes it to a file. Fails when its inputs cannot be read, and when
// code, data, heap and the stack's reserve do not fit the segment (the
// program could not run).
//
//   dos_memory_report --objdump OBJDUMP --wdis WDIS --com KORVEDIA.COM
//       --map KORVEDIA.map --out REPORT [--entry com_entry_]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "call_graph.h"
#include "link_map.h"

namespace {

using dos_memory::CallGraph;
using dos_memory::LinkMap;

// DOS loads a .COM behind the 256-byte program segment prefix.
const uint32_t kPspBytes = 0x100;
const uint32_t kSegmentBytes = 0x10000;
// The start-up code puts the stack's top this far below the segment's end.
const uint32_t kTopOfStackGap = 2;
// What the heap must hold: the two 4096-byte screen-save buffers and the
// 64-byte loopback frame, each behind its 4-byte block header; and what
// the heap leaves below the top for the stack (kStackReserveBytes).
const uint32_t kHeapBlockHeaderBytes = 4;
const uint32_t kHeapNeededBytes = 2 * (4096 + kHeapBlockHeaderBytes) + (64 + kHeapBlockHeaderBytes);
const uint32_t kStackReserveBytes = 4096;
// BIOS services run on the caller's stack (DOS switches to its own for most
// INT 21h functions), and the timer interrupt may arrive on top of the
// deepest service call: the usual allowance a DOS program keeps for them.
const uint32_t kFirmwareStackAllowance = 512;
// What the program must leave over, and the largest file it may be.
const long kSpareTarget = 8 * 1024;
const long kComSizeTarget = 24 * 1024;

struct Arguments {
    std::string objdump;
    std::string wdis;
    std::string com;
    std::string map;
    std::string out;
    std::string entry = "com_entry_";
};

bool parse_arguments(int argc, char** argv, Arguments& args) {
    const std::map<std::string, std::string*> options = {
        {"--objdump", &args.objdump}, {"--wdis", &args.wdis}, {"--com", &args.com},
        {"--map", &args.map},         {"--out", &args.out},   {"--entry", &args.entry},
    };
    for (int i = 1; i + 1 < argc; i += 2) {
        const auto option = options.find(argv[i]);
        if (option == options.end()) return false;
        *option->second = argv[i + 1];
    }
    return argc % 2 == 1 && !args.objdump.empty() && !args.wdis.empty() && !args.com.empty() &&
           !args.map.empty() && !args.out.empty();
}

// What a tool printed on standard output; false when it could not run.
bool run_tool(const std::string& command, std::string& output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    return pclose(pipe) == 0;
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

bool read_file(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// The routine's name without its return type and parameter list.
std::string short_name(const std::string& name) {
    const size_t paren = name.find('(');
    std::string head = name.substr(0, paren);
    while (!head.empty() && head.back() == ' ') head.pop_back();
    const size_t space = head.rfind(' ');
    return space == std::string::npos ? head : head.substr(space + 1);
}

std::string against(long value, long target, bool at_most) {
    const long margin = at_most ? target - value : value - target;
    std::ostringstream text;
    text << (margin >= 0 ? "met" : "MISSED") << ", target " << (at_most ? "at most " : "at least ")
         << target << (margin >= 0 ? ", " : ", short by ") << (margin >= 0 ? margin : -margin)
         << (margin >= 0 ? " to spare" : "");
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!parse_arguments(argc, argv, args)) {
        std::cerr << "usage: dos_memory_report --objdump OBJDUMP --wdis WDIS --com COM --map MAP "
                     "--out REPORT [--entry NAME]\n";
        return 2;
    }
    std::string map_text;
    std::string image_bytes;
    if (!read_file(args.map, map_text)) {
        std::cerr << "dos_memory_report: cannot read " << args.map << "\n";
        return 1;
    }
    if (!read_file(args.com, image_bytes)) {
        std::cerr << "dos_memory_report: cannot read " << args.com << "\n";
        return 1;
    }
    const LinkMap map = dos_memory::read_link_map(map_text);
    const uint32_t code_end = map.segment_address("_TEXT") + map.segment_bytes("_TEXT");
    uint32_t heap_start = 0;
    if (code_end <= kPspBytes || !map.symbol_address("_heap_start", heap_start)) {
        std::cerr << "dos_memory_report: no code segment or no _heap_start in " << args.map << "\n";
        return 1;
    }
    std::string disassembly;
    char bounds[96];
    std::snprintf(bounds, sizeof bounds, " --start-address=0x%x --stop-address=0x%x ", kPspBytes,
                  code_end);
    if (!run_tool(quoted(args.objdump) +
                      " -D -b binary -mi8086 --insn-width=16 --adjust-vma=0x100" + bounds +
                      quoted(args.com),
                  disassembly)) {
        std::cerr << "dos_memory_report: cannot disassemble " << args.com << "\n";
        return 1;
    }
    CallGraph graph;
    graph.add_image(map, disassembly);
    for (const std::string& object : map.objects) {
        std::string listing;
        if (!run_tool(quoted(args.wdis) + " " + quoted(object), listing)) {
            std::cerr << "dos_memory_report: cannot disassemble " << object << "\n";
            return 1;
        }
        graph.add_address_references(map, object, listing);
    }
    const CallGraph::Chain chain = graph.deepest_chain(args.entry);

    const long com_bytes = static_cast<long>(image_bytes.size());
    const uint32_t stack_top = kSegmentBytes - kTopOfStackGap;
    const uint32_t stack_bytes = chain.bytes + kFirmwareStackAllowance;
    const long spare = static_cast<long>(stack_top) - static_cast<long>(stack_bytes) -
                       static_cast<long>(heap_start + kHeapNeededBytes);
    const uint32_t constants = map.segment_bytes("CONST") + map.segment_bytes("CONST2");

    std::ostringstream report;
    report << "KORVEDIA.COM: " << com_bytes << " bytes ("
           << against(com_bytes, kComSizeTarget, true) << ")\n";
    report << "Its 64 KB segment at the most, in bytes:\n";
    const auto row = [&report](const char* what, long bytes) {
        char line[96];
        std::snprintf(line, sizeof line, "  %-44s %6ld\n", what, bytes);
        report << line;
    };
    row("program segment prefix", kPspBytes);
    row("code (_TEXT)", code_end - kPspBytes);
    row("constants (CONST, CONST2)", constants);
    row("initialised data (_DATA)", map.segment_bytes("_DATA"));
    row("zeroed data (_BSS)", map.segment_bytes("_BSS"));
    row("alignment between the segments",
        static_cast<long>(heap_start) - static_cast<long>(code_end) - constants -
            map.segment_bytes("_DATA") - map.segment_bytes("_BSS"));
    row("heap: two save buffers, loopback frame", kHeapNeededBytes);
    row("stack: deepest call chain", chain.bytes);
    row("stack: firmware and interrupts (allowance)", kFirmwareStackAllowance);
    row("above the stack's top", kSegmentBytes - stack_top);
    row("free between heap and stack", spare);
    report << "In use at the most: " << static_cast<long>(kSegmentBytes) - spare << " of "
           << kSegmentBytes << "; stack to spare beyond the deepest use: " << spare << " ("
           << against(spare, kSpareTarget, false) << ")\n";
    report << "Deepest call chain (an indirect call counted as reaching any routine whose "
              "address is taken):\n ";
    for (size_t i = 0; i < chain.routines.size(); ++i) {
        report << (i == 0 ? " " : " > ") << short_name(chain.routines[i]);
    }
    report << "\n";
    for (const std::string& problem : chain.problems)
        report << "  not bounded: " << problem << "\n";

    std::cout << report.str();
    std::ofstream out(args.out);
    out << report.str();
    if (!out) return 1;
    if (heap_start + kHeapNeededBytes + kStackReserveBytes > kSegmentBytes) {
        std::cerr << "dos_memory_report: code, data, heap and stack do not fit the program's "
                     "64 KB segment\n";
        return 1;
    }
    return 0;
}
