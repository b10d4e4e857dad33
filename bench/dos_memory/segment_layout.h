// What KORVEDIA.COM's linked image says about its 64 KB segment: the sizes
// of its sections (objdump -h) and the linker-script symbols that place the
// zeroed data, the heap and the stack (nm).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace dos_memory {

struct SegmentLayout {
    std::map<std::string, uint32_t> section_bytes;  // ".text" -> size
    std::map<std::string, uint32_t> symbols;        // "heap_start" -> value

    // 0 when the image has no such section or symbol.
    uint32_t section(const std::string& name) const;
    uint32_t symbol(const std::string& name) const;
};

// Reads the section table that `objdump -h` printed and the symbols that
// `nm` printed into `layout`.
void read_section_table(const std::string& objdump_h, SegmentLayout& layout);
void read_symbols(const std::string& nm, SegmentLayout& layout);

}  // namespace dos_memory
