// The call graph of a .COM image and the deepest chain of stack frames from
// its entry, from the image's own code: objdump's 8086 disassembly of the
// code segment, cut into routines at the addresses the link map gives them
// (statics included).
//
// A routine's frame is bounded from above: its return address, every push
// and every SUB SP in it as if none were ever taken back, and the return
// address of each call to code inside it. A direct call or a jump to
// another routine is an edge; an indirect near call may reach any routine
// whose address is taken, which wdis of each object shows as an "offset"
// operand (in the code or in a table of the data). The far call into an interrupt
// handler is counted with its flags and return address; what the handler
// itself pushes is the firmware's share.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "link_map.h"

namespace dos_memory {

struct Routine {
    std::string name;
    uint32_t frame_bytes = 0;
    bool calls_indirectly = false;
    std::vector<uint32_t> callees;  // routine addresses
};

class CallGraph {
public:
    // `disassembly`: objdump -D -b binary -mi8086 --adjust-vma=0x100 of the
    // code.
    void add_image(const LinkMap& map, const std::string& disassembly);
    // The routines whose address `listing` (wdis of the object `module`)
    // takes; a static routine is looked for in its own module first.
    void add_address_references(const LinkMap& map, const std::string& module,
                                const std::string& listing);

    struct Chain {
        uint32_t bytes = 0;
        std::vector<std::string> routines;  // from the entry down
        std::vector<std::string> problems;  // recursion, an unknown entry
    };
    Chain deepest_chain(const std::string& entry) const;

    const std::map<uint32_t, Routine>& routines() const { return routines_; }

private:
    struct Depth {
        uint32_t bytes = 0;
        uint32_t next = 0;  // the callee on the deepest path; 0 at a leaf
        bool leaf = true;
    };
    void visit(uint32_t at, std::map<uint32_t, Depth>& done, std::map<uint32_t, bool>& on_path,
               Chain& chain) const;

    std::map<uint32_t, Routine> routines_;  // by start address
    std::vector<uint32_t> address_taken_;
};

}  // namespace dos_memory
