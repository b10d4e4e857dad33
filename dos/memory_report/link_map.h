// What Open Watcom's linker map (wlink option map, statics) tells of a
// .COM image: each segment's place and size, every symbol's address with
// the module it comes from, and the object files linked in.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dos_memory {

struct LinkMap {
    struct Segment {
        uint32_t address = 0;  // from the start of DGROUP, which is the PSP
        uint32_t bytes = 0;
    };
    struct Symbol {
        uint32_t address = 0;
        std::string name;    // as the map spells it: "void __near outb( ... )"
        std::string module;  // the object file, or "library(member)"
    };
    std::map<std::string, Segment> segments;
    std::vector<Symbol> symbols;       // in the map's order
    std::vector<std::string> objects;  // object files, library members left out

    // 0 when the map names no such segment or symbol.
    uint32_t segment_bytes(const std::string& name) const;
    uint32_t segment_address(const std::string& name) const;
    // The address of the symbol, and whether there is one.
    bool symbol_address(const std::string& name, uint32_t& address) const;
};

LinkMap read_link_map(const std::string& text);

}  // namespace dos_memory
