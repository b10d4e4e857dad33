// KORVEDIA.COM: from the start-up code into the system.
#include "com_entry.h"
#include "command_tail.h"
#include "platform/dos_program_heap.h"
#include "platform/pc.h"
#include "shell/korvedia_main.h"

namespace {

const char kProgramName[] = "KORVEDIA";
const uint8_t kExitCode = 1;

CommandWords command_words;

}  // namespace

// The heap takes what lies between the zeroed data and the stack's reserve;
// when DOS gave less than 64 KB, it shrinks, and a request it cannot hold
// fails, which the system reports with its memory message.
extern "C" void com_entry() {
    const uint32_t reserve = kStackReserveBytes;
    const uint32_t stack_floor = program_memory_top > reserve ? program_memory_top - reserve : 0;
    uint8_t* heap_end = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(stack_floor));
    if (stack_floor <= address_value(heap_start)) heap_end = heap_start;
    heap_setup(heap_start, heap_end);
    split_command_tail(psp_command_tail(), kProgramName, command_words);
    korvedia_main(command_words.argc, command_words.argv);
    end_process(kExitCode);
}
