// The call graph of the DOS build, as g++ -fcallgraph-info=su writes it
// beside each object (one .ci file per object, VCG text), with each
// function's frame size, and the deepest chain of frames from an entry.
//
// Indirect calls (the link's held register operations, the reprogramming
// screen's steps, ...) may reach any function whose address is taken; the
// objects' absolute relocations (R_386_16, R_386_32) against a function
// say which functions those are.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dos_memory {

struct FunctionNode {
    std::string label;         // the demangled signature
    uint32_t frame_bytes = 0;  // return address included
    bool bounded = true;       // false: the frame grows by a run-time amount
    bool defined = false;      // a node with a frame (not only called)
    bool calls_indirectly = false;
    std::vector<std::string> callees;  // node titles
};

class CallGraph {
public:
    // Adds the functions and calls of one .ci file; false when it cannot be
    // read. Returns the graph's title (the source file) in `source`.
    bool add_callgraph_file(const std::string& path, std::string& source);
    // Notes the functions that `relocations` (objdump -r of the object
    // compiled from `source`) refer to by absolute address; a function's
    // references into its own section (its jump tables) do not count.
    void add_relocations(const std::string& source, const std::string& relocations);

    struct Chain {
        uint32_t bytes = 0;
        std::vector<std::string> functions;  // labels, from the entry down
        std::vector<std::string> problems;   // recursion, unbounded frames, unknown callees
    };
    // The deepest stack any call chain from `entry` (a node title) reaches.
    Chain deepest_chain(const std::string& entry) const;

    const std::map<std::string, FunctionNode>& nodes() const { return nodes_; }

private:
    struct Depth {
        uint32_t bytes = 0;
        std::string next;  // the callee on the deepest path, empty at a leaf
    };
    void visit(const std::string& title, const std::vector<std::string>& indirect_targets,
               std::map<std::string, Depth>& done, std::map<std::string, bool>& on_path,
               Chain& chain) const;
    // The defined functions whose address is taken somewhere.
    std::vector<std::string> address_taken() const;

    struct AddressReference {
        std::string source;  // the file it is made in
        std::string symbol;  // a function's name, or the name of its section
    };
    std::map<std::string, FunctionNode> nodes_;
    std::vector<AddressReference> references_;
};

}  // namespace dos_memory
