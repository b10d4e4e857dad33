/*
 * Turns the text printed by objdump and nm into two maps from name to number, which the accessors
 * then query. Both readers take a line only if its leading fields have the expected shape, so
 * headings and other lines drop out without an error.
 */
#include "segment_layout.h"

#include <sstream>

namespace dos_memory {

namespace {

// Because a missing name gives 0, callers cannot tell it from an entry whose value is 0.
uint32_t lookup(const std::map<std::string, uint32_t>& table, const std::string& name) {
    const auto found = table.find(name);
    return found == table.end() ? 0 : found->second;
}

uint32_t hex_value(const std::string& text) {
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

// Tested before hex_value, where std::stoul would throw on text that does not start as a number.
bool is_hex(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

}  // namespace

uint32_t SegmentLayout::section(const std::string& name) const {
    return lookup(section_bytes, name);
}

uint32_t SegmentLayout::symbol(const std::string& name) const {
    return lookup(symbols, name);
}

// Lines of the form "  0 .text  0000714c  00000100  ...": index, name, size.
void read_section_table(const std::string& objdump_h, SegmentLayout& layout) {
    std::istringstream lines(objdump_h);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string index;
        std::string name;
        std::string size;
        if (!(fields >> index >> name >> size)) continue;
        // Drops the column titles and the flag lines under each section, whose first word is not a
        // number. A size of 0000714c is stored as 29004.
        if (index.find_first_not_of("0123456789") != std::string::npos || !is_hex(size)) continue;
        layout.section_bytes[name] = hex_value(size);
    }
}

// Lines of the form "00008cb0 A heap_start".
void read_symbols(const std::string& nm, SegmentLayout& layout) {
    std::istringstream lines(nm);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string value;
        std::string kind;
        std::string name;
        // An undefined symbol has no value column, so its line yields too few fields and is
        // skipped.
        if (!(fields >> value >> kind >> name) || !is_hex(value)) continue;
        layout.symbols[name] = hex_value(value);
    }
}

}  // namespace dos_memory
