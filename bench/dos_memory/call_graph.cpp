/*
 * Reads g++'s call graph files line by line and merges them into one node per title, then searches
 * that graph depth first for the costliest path of frames. Relocations add references by source
 * and symbol, which are matched against defined nodes only when a chain is asked for, so every
 * object's graph and relocations must be added before deepest_chain runs. The search keeps
 * finished results in one map and the open path in another, and records anything that makes the
 * total uncertain as a problem instead of stopping.
 */
#include "call_graph.h"

#include <fstream>
#include <sstream>

namespace dos_memory {

namespace {

constexpr const char kIndirectCall[] = "__indirect_call";

// With -ffunction-sections each function has its code in .text.<name> and
// its jump tables in .rodata.<name>; the name those sections belong to (or
// the symbol itself when it names no such section).
std::string section_function(const std::string& name) {
    for (const std::string prefix : {".text.", ".rodata."}) {
        if (name.rfind(prefix, 0) == 0) return name.substr(prefix.size());
    }
    return name;
}

// The text between `key` + opening quote and the closing quote; empty when
// the key is not on the line.
std::string quoted_after(const std::string& line, const std::string& key) {
    const size_t start = line.find(key + " \"");
    if (start == std::string::npos) return "";
    // The 2 skips the space and the opening quote that the search added to the key.
    const size_t from = start + key.size() + 2;
    const size_t end = line.find('"', from);
    return end == std::string::npos ? "" : line.substr(from, end - from);
}

// A node's label runs to the quote that closes the node ("\" }" or
// "\" shape"); signatures hold no quotes.
std::string node_label(const std::string& line) {
    const std::string key = "label: \"";
    const size_t from = line.find(key);
    if (from == std::string::npos) return "";
    const size_t start = from + key.size();
    const size_t end = line.find('"', start);
    return end == std::string::npos ? "" : line.substr(start, end - start);
}

// "<signature>\n<file:line:column>\n<N> bytes (<kind>)", with literal "\n".
void read_label(const std::string& label, FunctionNode& node) {
    const size_t first_break = label.find("\\n");
    node.label = label.substr(0, first_break);
    // Searched from the end, because the size is the label's last part: in "f()\na.cpp:3:5\n48
    // bytes (static)" the text between the last break and " bytes (" is 48. A label without this
    // part leaves the node undefined, as for a function that is only called.
    const size_t bytes_at = label.rfind(" bytes (");
    if (bytes_at == std::string::npos) return;
    const size_t number_start = label.rfind("\\n", bytes_at);
    if (number_start == std::string::npos) return;
    node.frame_bytes = static_cast<uint32_t>(
        std::stoul(label.substr(number_start + 2, bytes_at - number_start - 2)));
    const std::string kind = label.substr(bytes_at + 8);
    // The kind still carries its closing bracket, so "static)" is matched by its start.
    // "dynamic,bounded)" also counts as bounded, while a plain "dynamic)" does not.
    node.bounded = kind.rfind("static", 0) == 0 || kind.find("bounded") != std::string::npos;
    node.defined = true;
}

// Direct calls use PC-relative relocations, which do not take a function's address, so only the
// absolute types count.
bool is_absolute_relocation(const std::string& type) {
    return type == "R_386_16" || type == "R_386_32";
}

}  // namespace

bool CallGraph::add_callgraph_file(const std::string& path, std::string& source) {
    std::ifstream file(path);
    if (!file) return false;
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("graph:", 0) == 0) {
            source = quoted_after(line, "title:");
        } else if (line.rfind("node:", 0) == 0) {
            const std::string title = quoted_after(line, "title:");
            if (title == kIndirectCall) continue;
            FunctionNode read;
            read_label(node_label(line), read);
            // One function can be a bare callee in one file and defined in another. The
            // definition's label and frame win whichever file is read first, and a bare mention
            // only fills an empty label.
            FunctionNode& node = nodes_[title];
            if (node.label.empty()) node.label = read.label;
            if (read.defined) {
                node.label = read.label;
                node.frame_bytes = read.frame_bytes;
                node.bounded = read.bounded;
                node.defined = true;
            }
        } else if (line.rfind("edge:", 0) == 0) {
            const std::string from = quoted_after(line, "sourcename:");
            const std::string to = quoted_after(line, "targetname:");
            FunctionNode& caller = nodes_[from];
            if (to == kIndirectCall) {
                caller.calls_indirectly = true;
            } else {
                caller.callees.push_back(to);
            }
        }
    }
    return true;
}

void CallGraph::add_relocations(const std::string& source, const std::string& relocations) {
    std::istringstream lines(relocations);
    std::string line;
    std::string section;  // the section whose relocations follow
    while (std::getline(lines, line)) {
        const size_t records = line.find("RELOCATION RECORDS FOR [");
        if (records != std::string::npos) {
            // 24 is the length of the heading searched for, bracket included, so the section name
            // starts right behind it.
            const size_t from = records + 24;
            section = line.substr(from, line.find(']', from) - from);
            continue;
        }
        std::istringstream fields(line);
        std::string offset;
        std::string type;
        std::string value;
        // Blank lines have too few fields, and the column titles fail the type test.
        if (!(fields >> offset >> type >> value) || !is_absolute_relocation(type)) continue;
        const std::string symbol = section_function(value);
        // A function's jump tables (in its own .rodata.<name> or in its
        // code) point into the function itself.
        if (symbol == section_function(section)) continue;
        references_.push_back({source, symbol});
    }
}

std::vector<std::string> CallGraph::address_taken() const {
    std::vector<std::string> taken;
    for (const AddressReference& reference : references_) {
        // A function local to its file is titled "<source>:<name>".
        for (const std::string& title :
             {reference.source + ":" + reference.symbol, reference.symbol}) {
            const auto found = nodes_.find(title);
            // References to data end here too, since no defined node carries their name.
            if (found == nodes_.end() || !found->second.defined) continue;
            bool known = false;
            for (const std::string& t : taken) known = known || t == title;
            if (!known) taken.push_back(title);
            break;
        }
    }
    return taken;
}

// Finds the depth below one function after finishing its callees. Each title is worked out once
// and kept in `done`, so shared callees are not walked again.
void CallGraph::visit(const std::string& title, const std::vector<std::string>& indirect_targets,
                      std::map<std::string, Depth>& done, std::map<std::string, bool>& on_path,
                      Chain& chain) const {
    if (done.count(title) != 0) return;
    const auto found = nodes_.find(title);
    if (found == nodes_.end() || !found->second.defined) {
        // A function without a known frame counts as 0 bytes, so the total may be too low and the
        // problem list says so. Storing the result keeps it from being reported again for each
        // caller.
        chain.problems.push_back("no frame size for " +
                                 (found == nodes_.end() ? title : found->second.label));
        done[title] = Depth{};
        return;
    }
    const FunctionNode& node = found->second;
    if (!node.bounded) chain.problems.push_back("frame of run-time size in " + node.label);
    on_path[title] = true;
    std::vector<std::string> callees = node.callees;
    if (node.calls_indirectly) {
        callees.insert(callees.end(), indirect_targets.begin(), indirect_targets.end());
    }
    Depth deepest;
    for (const std::string& callee : callees) {
        // A call back into the open path is reported and left out, which ends the walk but counts
        // no repeated frames. The lookup with at() cannot fail, because only titles found in
        // nodes_ are ever put on the path.
        if (on_path[callee]) {
            chain.problems.push_back("recursion: " + node.label + " calls " +
                                     nodes_.at(callee).label);
            continue;
        }
        visit(callee, indirect_targets, done, on_path, chain);
        // The first of equal callees is kept, and one of 0 bytes is never chosen, so the chain
        // ends before it.
        if (done[callee].bytes > deepest.bytes) deepest = Depth{done[callee].bytes, callee};
    }
    // Must be cleared, since callers test the path before `done`; a second caller would otherwise
    // be reported as recursion.
    on_path[title] = false;
    // With a frame of 20 bytes and callees 30 and 50 deep, this stores 70 and the second callee.
    done[title] = Depth{node.frame_bytes + deepest.bytes, deepest.next};
}

CallGraph::Chain CallGraph::deepest_chain(const std::string& entry) const {
    Chain chain;
    std::map<std::string, Depth> done;
    std::map<std::string, bool> on_path;
    visit(entry, address_taken(), done, on_path, chain);
    chain.bytes = done[entry].bytes;
    // The walk ends because each `next` names a function finished before the one that points to
    // it. An unknown entry yields its own title and 0 bytes.
    for (std::string at = entry; !at.empty(); at = done[at].next) {
        const auto found = nodes_.find(at);
        chain.functions.push_back(found == nodes_.end() ? at : found->second.label);
    }
    return chain;
}

}  // namespace dos_memory
