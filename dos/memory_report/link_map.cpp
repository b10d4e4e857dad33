#include "link_map.h"

#include <regex>
#include <sstream>

namespace dos_memory {

namespace {

uint32_t hex_value(const std::string& text) {
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

// An address as the map writes it, seg:off or linear, as an offset from
// DGROUP's start.
uint32_t linear(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return hex_value(text);
    return hex_value(text.substr(0, colon)) * 16 + hex_value(text.substr(colon + 1));
}

}  // namespace

uint32_t LinkMap::segment_bytes(const std::string& name) const {
    const auto found = segments.find(name);
    return found == segments.end() ? 0 : found->second.bytes;
}

uint32_t LinkMap::segment_address(const std::string& name) const {
    const auto found = segments.find(name);
    return found == segments.end() ? 0 : found->second.address;
}

bool LinkMap::symbol_address(const std::string& name, uint32_t& address) const {
    for (const Symbol& symbol : symbols) {
        if (symbol.name == name) {
            address = symbol.address;
            return true;
        }
    }
    return false;
}

// Segment rows: name, class, group, address, size; symbol rows: address
// (marked + or * when referenced only locally or not at all, s when
// static), then the name; module rows: "Module: file(member)". An address
// is seg:off for a DOS format, eight hexadecimal digits for a raw image.
LinkMap read_link_map(const std::string& text) {
    static const std::regex segment_line(
        R"(^(\S+)\s+(\S+)\s+(\S+)\s+([0-9a-f]{4}:[0-9a-f]{4}|[0-9a-f]{8})\s+([0-9a-f]{8})\s*$)");
    static const std::regex symbol_line(
        R"(^([0-9a-f]{4}:[0-9a-f]{4}|[0-9a-f]{8})[+*s]?\s+(.+?)\s*$)");
    static const std::regex module_line(R"(^Module: ([^(]+)\((.*)\)\s*$)");
    LinkMap map;
    std::istringstream lines(text);
    std::string line;
    std::string module;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_match(line, match, segment_line)) {
            LinkMap::Segment& segment = map.segments[match[1]];
            segment.address = linear(match[4]);
            segment.bytes = hex_value(match[5]);
        } else if (std::regex_match(line, match, module_line)) {
            const bool library_member = match[1] != match[2];
            module = library_member ? match[1].str() + "(" + match[2].str() + ")" : match[1].str();
            if (!library_member) map.objects.push_back(module);
        } else if (std::regex_match(line, match, symbol_line)) {
            LinkMap::Symbol symbol;
            symbol.address = linear(match[1]);
            symbol.name = match[2];
            symbol.module = module;
            map.symbols.push_back(symbol);
        }
    }
    return map;
}

}  // namespace dos_memory
