// The DOS build's size and memory report: how large KORVEDIA.COM is, and
// how much of its one 64 KB segment the program can need at the most, from
// the bottom (program segment prefix, code, constants, data, zeroed data,
// the heap's two 4096-byte save buffers and the loopback frame) and from
// the top (the stack of the deepest call chain the compiler's call graph
// allows, plus what firmware and interrupts put on the same stack). Prints
// the report and writes it to a file; fails only when its inputs cannot be
// read.
//
//   dos_memory_report --nm NM --objdump OBJDUMP --elf KORVEDIA.elf
//       --com KORVEDIA.COM --out REPORT --entry com_entry OBJECT...
//
// Each OBJECT compiled from C++ has its call graph beside it (x.cpp.o,
// x.cpp.ci, from -fcallgraph-info=su).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "call_graph.h"
#include "segment_layout.h"

namespace {

using dos_memory::CallGraph;
using dos_memory::SegmentLayout;

// DOS loads a .COM behind the 256-byte program segment prefix.
constexpr uint32_t kPspBytes = 0x100;
constexpr uint32_t kSegmentBytes = 0x10000;
// BIOS services run on the caller's stack (DOS switches to its own for most
// INT 21h functions), and the timer interrupt may arrive on top of the
// deepest service call: the usual allowance a DOS program keeps for them.
constexpr uint32_t kFirmwareStackAllowance = 512;
// What the program must leave over, and the largest file it may be.
constexpr uint32_t kSpareTarget = 4096;
constexpr uint32_t kComSizeTarget = 48 * 1024;

struct Arguments {
    std::string nm;
    std::string objdump;
    std::string elf;
    std::string com;
    std::string out;
    std::string entry = "com_entry";
    std::vector<std::string> objects;
};

bool parse_arguments(int argc, char** argv, Arguments& args) {
    const std::map<std::string, std::string*> options = {
        {"--nm", &args.nm},   {"--objdump", &args.objdump}, {"--elf", &args.elf},
        {"--com", &args.com}, {"--out", &args.out},         {"--entry", &args.entry},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const auto option = options.find(word);
        if (option == options.end()) {
            args.objects.push_back(word);
        } else if (i + 1 < argc) {
            *option->second = argv[++i];
        } else {
            return false;
        }
    }
    return !args.nm.empty() && !args.objdump.empty() && !args.elf.empty() && !args.com.empty() &&
           !args.out.empty();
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

long file_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file ? static_cast<long>(file.tellg()) : -1;
}

// "x.cpp.o" -> "x.cpp.ci"
std::string callgraph_path(const std::string& object) {
    const size_t dot = object.rfind(".o");
    return (dot == std::string::npos ? object : object.substr(0, dot)) + ".ci";
}

// The signature without its parameter list, for the chain's one line.
std::string short_name(const std::string& label) {
    const size_t paren = label.find('(');
    std::string name = label.substr(0, paren);
    const size_t space = name.rfind(' ');
    return space == std::string::npos ? name : name.substr(space + 1);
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
        std::cerr << "usage: dos_memory_report --nm NM --objdump OBJDUMP --elf ELF --com COM "
                     "--out REPORT [--entry NAME] OBJECT...\n";
        return 2;
    }

    SegmentLayout layout;
    std::string sections;
    std::string symbols;
    if (!run_tool(quoted(args.objdump) + " -h " + quoted(args.elf), sections) ||
        !run_tool(quoted(args.nm) + " " + quoted(args.elf), symbols)) {
        std::cerr << "dos_memory_report: cannot read " << args.elf << "\n";
        return 1;
    }
    dos_memory::read_section_table(sections, layout);
    dos_memory::read_symbols(symbols, layout);
    const long com_bytes = file_bytes(args.com);
    if (com_bytes < 0) {
        std::cerr << "dos_memory_report: cannot read " << args.com << "\n";
        return 1;
    }

    CallGraph graph;
    for (const std::string& object : args.objects) {
        std::string source;
        if (!graph.add_callgraph_file(callgraph_path(object), source)) continue;  // assembly
        std::string relocations;
        if (!run_tool(quoted(args.objdump) + " -r " + quoted(object), relocations)) {
            std::cerr << "dos_memory_report: cannot read " << object << "\n";
            return 1;
        }
        graph.add_relocations(source, relocations);
    }
    const CallGraph::Chain chain = graph.deepest_chain(args.entry);

    const uint32_t heap_start = layout.symbol("heap_start");
    const uint32_t heap_bytes = layout.symbol("heap_needed_bytes");
    const uint32_t stack_top = kSegmentBytes - layout.symbol("TOP_OF_STACK_GAP");
    const uint32_t stack_bytes = chain.bytes + kFirmwareStackAllowance;
    const long spare =
        static_cast<long>(stack_top) - static_cast<long>(stack_bytes) - (heap_start + heap_bytes);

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
    row("code (.text)", layout.section(".text"));
    row("constants (.rodata)", layout.section(".rodata"));
    row("initialised data (.data)", layout.section(".data"));
    row("zeroed data (.bss)", layout.section(".bss"));
    row("alignment between the sections", static_cast<long>(heap_start) - kPspBytes -
                                              layout.section(".text") - layout.section(".rodata") -
                                              layout.section(".data") - layout.section(".bss"));
    row("heap: two save buffers, loopback frame", heap_bytes);
    row("stack: deepest call chain", chain.bytes);
    row("stack: firmware and interrupts (allowance)", kFirmwareStackAllowance);
    row("above the stack's top", kSegmentBytes - stack_top);
    row("free between heap and stack", spare);
    report << "In use at the most: " << static_cast<long>(kSegmentBytes) - spare << " of "
           << kSegmentBytes << "; stack to spare beyond the deepest use: " << spare << " ("
           << against(spare, kSpareTarget, false) << ")\n";
    report << "Deepest call chain (an indirect call counted as reaching any function whose "
              "address is taken):\n ";
    for (size_t i = 0; i < chain.functions.size(); ++i) {
        report << (i == 0 ? " " : " > ") << short_name(chain.functions[i]);
    }
    report << "\n";
    for (const std::string& problem : chain.problems)
        report << "  not bounded: " << problem << "\n";

    std::cout << report.str();
    std::ofstream out(args.out);
    out << report.str();
    return out ? 0 : 1;
}
