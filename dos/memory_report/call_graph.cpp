/*
 * Turns a disassembly into routines with a frame size and outgoing edges, then searches them depth
 * first for the costliest path. Instructions are assigned to routines by address, with the map's
 * symbols as borders, and the listings add the targets an indirect call may reach. The image has
 * to be added first, because an address reference counts only when its symbol already has a
 * routine; the search reads both tables without changing them.
 */
#include "call_graph.h"

#include <regex>
#include <sstream>

namespace dos_memory {

namespace {

const uint32_t kLoadAddress = 0x100;

// One disassembled instruction: address, mnemonic and operands (AT&T).
struct Instruction {
    uint32_t address;
    std::string mnemonic;
    std::string operands;
};

// Lines without an address, byte pairs and a mnemonic, such as headings, do not match and are
// passed over.
std::vector<Instruction> instructions_of(const std::string& disassembly) {
    static const std::regex line_form(R"(^\s*([0-9a-f]+):\t(?:[0-9a-f]{2} )+\s*\t(\S+)\s*(.*)$)");
    std::vector<Instruction> found;
    std::istringstream lines(disassembly);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, line_form)) continue;
        found.push_back(
            {static_cast<uint32_t>(std::stoul(match[1], nullptr, 16)), match[2], match[3]});
    }
    return found;
}

// Stack bytes one instruction adds as if nothing were popped.
uint32_t pushed_bytes(const Instruction& instruction) {
    const std::string& m = instruction.mnemonic;
    if (m.rfind("push", 0) == 0) {
        const bool wide = m == "pushl" || m == "pushfl" || instruction.operands.rfind("%e", 0) == 0;
        return wide ? 4 : 2;
    }
    // The far return address is segment and offset; flags pushed before the call are counted at
    // their own instruction.
    if (m == "lcall") return 4;
    static const std::regex sub_sp(R"(^\$0x([0-9a-f]+),%sp$)");
    std::smatch match;
    if (m == "sub" && std::regex_match(instruction.operands, match, sub_sp)) {
        return static_cast<uint32_t>(std::stoul(match[1], nullptr, 16));
    }
    return 0;
}

bool direct_target(const std::string& operands, uint32_t& target) {
    static const std::regex direct(R"(^0x([0-9a-f]+)$)");
    std::smatch match;
    if (!std::regex_match(operands, match, direct)) return false;
    target = static_cast<uint32_t>(std::stoul(match[1], nullptr, 16));
    return true;
}

}  // namespace

void CallGraph::add_image(const LinkMap& map, const std::string& disassembly) {
    const uint32_t code_end = map.segment_address("_TEXT") + map.segment_bytes("_TEXT");
    std::map<uint32_t, std::string> starts;
    for (const LinkMap::Symbol& symbol : map.symbols) {
        // Symbols outside the code, such as data, must not become borders; of several names at one
        // address the first is kept.
        if (symbol.address >= kLoadAddress && symbol.address < code_end) {
            starts.emplace(symbol.address, symbol.name);
        }
    }
    for (const Instruction& instruction : instructions_of(disassembly)) {
        // The border after the instruction is found first, and the one before it is the owner:
        // with starts at 0x100 and 0x140, an instruction at 0x120 belongs to 0x100 and one at
        // 0x140 to 0x140.
        const auto owner_at = starts.upper_bound(instruction.address);
        if (owner_at == starts.begin()) continue;
        const uint32_t owner = std::prev(owner_at)->first;
        Routine& routine = routines_[owner];
        if (routine.name.empty()) {
            routine.name = std::prev(owner_at)->second;
            routine.frame_bytes = 2;  // the return address
        }
        routine.frame_bytes += pushed_bytes(instruction);
        const std::string& m = instruction.mnemonic;
        uint32_t target = 0;
        if (m == "call" || m == "jmp") {
            if (direct_target(instruction.operands, target)) {
                const bool inside =
                    target >= owner && (owner_at == starts.end() || target < owner_at->first);
                // A jump out of the routine becomes an edge like a call. The target's frame still
                // includes a return address that the jump does not push, so the sum errs on the
                // high side.
                if (!inside && starts.count(target) != 0) {
                    routine.callees.push_back(target);
                } else if (m == "call") {
                    routine.frame_bytes += 2;
                }
            } else if (m == "call") {
                routine.calls_indirectly = true;
            }
        }
    }
}

void CallGraph::add_address_references(const LinkMap& map, const std::string& module,
                                       const std::string& listing) {
    static const std::regex reference(R"(offset (.*?)(\+0x[0-9a-f]+)?\s*$)");
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, reference)) continue;
        const std::string name = match[1];
        bool found = false;
        uint32_t address = 0;
        for (const LinkMap::Symbol& symbol : map.symbols) {
            if (symbol.name != name || routines_.count(symbol.address) == 0) continue;
            // The first symbol of that name serves as a fallback, and one from the listing's own
            // module replaces it.
            if (!found || symbol.module == module) address = symbol.address;
            found = true;
        }
        if (!found) continue;
        bool known = false;
        for (const uint32_t taken : address_taken_) known = known || taken == address;
        if (!known) address_taken_.push_back(address);
    }
}

void CallGraph::visit(uint32_t at, std::map<uint32_t, Depth>& done,
                      std::map<uint32_t, bool>& on_path, Chain& chain) const {
    if (done.count(at) != 0) return;
    const Routine& routine = routines_.at(at);
    on_path[at] = true;
    std::vector<uint32_t> callees = routine.callees;
    if (routine.calls_indirectly) {
        callees.insert(callees.end(), address_taken_.begin(), address_taken_.end());
    }
    Depth deepest;
    for (const uint32_t callee : callees) {
        if (routines_.count(callee) == 0) continue;
        // An edge back into the current path is reported and left out of the sum; following it
        // would never end, and the byte count is then no upper bound.
        if (on_path[callee]) {
            chain.problems.push_back("recursion: " + routine.name + " reaches " +
                                     routines_.at(callee).name);
            continue;
        }
        visit(callee, done, on_path, chain);
        if (deepest.leaf || done[callee].bytes > deepest.bytes) {
            deepest.bytes = done[callee].bytes;
            deepest.next = callee;
            deepest.leaf = false;
        }
    }
    // Without this reset, a second caller of the same routine would be reported as recursion.
    on_path[at] = false;
    Depth depth = deepest;
    // The link to the deepest callee is kept and the own frame added: a 10-byte frame over callees
    // of 6 and 20 bytes gives 30.
    depth.bytes = routine.frame_bytes + deepest.bytes;
    done[at] = depth;
}

CallGraph::Chain CallGraph::deepest_chain(const std::string& entry) const {
    Chain chain;
    uint32_t start = 0;
    bool found = false;
    for (const auto& routine : routines_) {
        if (routine.second.name == entry) {
            start = routine.first;
            found = true;
        }
    }
    if (!found) {
        chain.problems.push_back("no routine " + entry);
        return chain;
    }
    std::map<uint32_t, Depth> done;
    std::map<uint32_t, bool> on_path;
    visit(start, done, on_path, chain);
    chain.bytes = done[start].bytes;
    // Each link leads to a routine finished before its caller, so the walk reaches a leaf.
    for (uint32_t at = start;; at = done[at].next) {
        chain.routines.push_back(routines_.at(at).name);
        if (done[at].leaf) break;
    }
    return chain;
}

}  // namespace dos_memory
