// The memory report's call graph on a small hand-made image: frames from
// pushes, SUB SP and local calls; edges from direct calls and tail jumps;
// indirect calls reaching every routine whose address is taken; recursion
// reported.
#include <gtest/gtest.h>

#include <string>

#include "call_graph.h"
#include "link_map.h"

namespace {

using dos_memory::CallGraph;
using dos_memory::LinkMap;

const char kMap[] =
    "_TEXT                  CODE           DGROUP         0000:0000       00000140\n"
    "Module: /b/a.cpp.obj(/b/a.cpp.obj)\n"
    "0000:0100      com_entry_\n"
    "0000:0110      void __near leaf()\n"
    "0000:0120s     void __near <unique>::handler()\n"
    "0000:0130      void __near dispatch()\n";

// com_entry_: push bx, push cx, sub sp 10h, call leaf, jmp dispatch.
// leaf: push bp, call 0x118 (inside itself), ret.
// handler: push ax x3, ret.  dispatch: call *%bx, ret.
const char kCode[] =
    "     100:\t53                                              \tpush   %bx\n"
    "     101:\t51                                              \tpush   %cx\n"
    "     102:\t83 ec 10                                        \tsub    $0x10,%sp\n"
    "     105:\te8 08 00                                        \tcall   0x110\n"
    "     108:\teb 26                                           \tjmp    0x130\n"
    "     110:\t55                                              \tpush   %bp\n"
    "     111:\te8 04 00                                        \tcall   0x118\n"
    "     114:\tc3                                              \tret\n"
    "     120:\t50                                              \tpush   %ax\n"
    "     121:\t50                                              \tpush   %ax\n"
    "     122:\t50                                              \tpush   %ax\n"
    "     123:\tc3                                              \tret\n"
    "     130:\tff d3                                           \tcall   *%bx\n"
    "     132:\tc3                                              \tret\n";

const char kListing[] =
    "Segment: _DATA WORD USE16 00000002 bytes\n"
    "0000  20 01                                           DW\toffset void __near "
    "<unique>::handler()\n";

TEST(CallGraph, FramesEdgesAndIndirectCalls) {
    const LinkMap map = dos_memory::read_link_map(kMap);
    CallGraph graph;
    graph.add_image(map, kCode);
    ASSERT_EQ(graph.routines().size(), 4u);
    EXPECT_EQ(graph.routines().at(0x100).frame_bytes, 2u + 2 + 2 + 0x10);
    EXPECT_EQ(graph.routines().at(0x110).frame_bytes, 2u + 2 + 2);
    EXPECT_TRUE(graph.routines().at(0x130).calls_indirectly);

    // Without the address reference the indirect call reaches nothing.
    CallGraph::Chain chain = graph.deepest_chain("com_entry_");
    EXPECT_EQ(chain.bytes, 22u + 6u);
    EXPECT_TRUE(chain.problems.empty());

    graph.add_address_references(map, "/b/a.cpp.obj", kListing);
    chain = graph.deepest_chain("com_entry_");
    // com_entry_ 22 > dispatch 2 > handler 8
    EXPECT_EQ(chain.bytes, 22u + 2 + 8);
    ASSERT_EQ(chain.routines.size(), 3u);
    EXPECT_EQ(chain.routines[2], "void __near <unique>::handler()");

    EXPECT_FALSE(graph.deepest_chain("no_such_entry").problems.empty());
}

TEST(CallGraph, RecursionIsReported) {
    const LinkMap map = dos_memory::read_link_map(
        "_TEXT                  CODE           DGROUP         0000:0000       00000120\n"
        "0000:0100      com_entry_\n"
        "0000:0110      void __near again()\n");
    CallGraph graph;
    graph.add_image(map,
                    "     100:\te8 0d 00                                        \tcall   0x110\n"
                    "     110:\te8 ed ff                                        \tcall   0x100\n");
    const CallGraph::Chain chain = graph.deepest_chain("com_entry_");
    ASSERT_EQ(chain.problems.size(), 1u);
    EXPECT_NE(chain.problems[0].find("recursion"), std::string::npos);
}

}  // namespace
