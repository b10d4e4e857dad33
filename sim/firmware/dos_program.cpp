/*
 * Builds the memory and registers a .COM program starts from. load_com_program checks the image,
 * the tail and the room in memory before it writes anything, so these failures leave the machine
 * as it was. It then writes the block's MCB, the PSP, the image and the stack word, and sets the
 * registers last. The environment is taken from the resident area in DosProcess, so a further load
 * takes a further block.
 */
#include "sim/firmware/dos_program.h"

#include <algorithm>
#include <cstring>

#include "sim/devices/bios_data_area.h"
#include "sim/firmware/dos_memory.h"

namespace sim {

namespace {

// Fields of the program segment prefix.
constexpr uint16_t kPspTerminate = 0x00;        // INT 20h
constexpr uint16_t kPspMemoryTop = 0x02;        // first paragraph past the block
constexpr uint16_t kPspTerminateVector = 0x0A;  // INT 22h, 23h, 24h as they were
constexpr uint16_t kPspParent = 0x16;
constexpr uint16_t kPspEnvironment = 0x2C;
constexpr uint16_t kPspDosCall = 0x50;  // INT 21h, RETF
constexpr uint16_t kPspFcb1 = 0x5C;
constexpr uint16_t kPspFcb2 = 0x6C;
constexpr uint16_t kPspTail = 0x80;
constexpr uint16_t kComEntry = 0x100;
constexpr uint8_t kFcbNameBytes = 11;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint16_t kParagraphBytes = 16;
constexpr uint16_t kStartBp = 0x091C;  // what MS-DOS's loader leaves in BP
constexpr uint16_t kStartCx = 0x00FF;
constexpr char kEnvironment[] = "COMSPEC=C:\\COMMAND.COM\0PATH=C:\\DOS\0";

void put_word(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// The environment block: the variables, an empty string, the count 1 and
// the program's full path.
uint16_t build_environment(Machine& machine, DosProcess& dos, const std::string& program_path) {
    // The array's size counts the literal's closing zero, which serves as the empty string after
    // the variables. The 2 is the count word and the 1 the path's own zero: an 11-character path
    // needs 36 + 2 + 11 + 1 = 50 bytes, so 4 paragraphs.
    const size_t bytes = sizeof kEnvironment + 2 + program_path.size() + 1;
    const uint16_t paragraphs =
        static_cast<uint16_t>((bytes + kParagraphBytes - 1) / kParagraphBytes);
    const uint16_t segment = allocate_resident_paragraphs(dos, paragraphs);
    if (segment == 0) return 0;
    uint8_t* at = machine.memory() + Machine::linear_address(segment, 0);
    std::memcpy(at, kEnvironment, sizeof kEnvironment);
    at += sizeof kEnvironment;
    put_word(at, 1);
    std::memcpy(at + 2, program_path.c_str(), program_path.size() + 1);
    return segment;
}

}  // namespace

bool load_com_program(Machine& machine, DosProcess& dos, const uint8_t* image, size_t bytes,
                      const std::string& tail, const std::string& program_path,
                      x86::Registers& regs, std::string& problem) {
    if (bytes > kMaxComImageBytes) {
        problem = "a .COM program holds at most " + std::to_string(kMaxComImageBytes) + " bytes";
        return false;
    }
    if (tail.size() > kMaxCommandTailBytes) {
        problem = "the command tail is longer than the " + std::to_string(kMaxCommandTailBytes) +
                  " characters DOS passes";
        return false;
    }
    const uint16_t psp = kProgramSegment;
    const uint16_t top = memory_top_segment(machine);
    // PSP, image and stack word, rounded up to paragraphs: 1000 bytes of image give 1258, so 79.
    // The test of top against psp comes first because a negative difference, cast to unsigned,
    // would pass as ample room.
    const uint32_t needed = (kComEntry + bytes + 2 + kParagraphBytes - 1) / kParagraphBytes;
    if (top <= psp || static_cast<uint32_t>(top - psp) < needed) {
        problem = "conventional memory is too small for the program";
        return false;
    }
    const uint16_t block = static_cast<uint16_t>(top - psp);
    write_memory_block(machine, static_cast<uint16_t>(psp - 1), kMcbLast, psp, block);

    uint8_t* base = machine.memory() + Machine::linear_address(psp, 0);
    std::memset(base, 0, kComEntry);
    base[kPspTerminate] = 0xCD;  // INT 20h
    base[kPspTerminate + 1] = 0x20;
    put_word(base + kPspMemoryTop, top);
    for (uint8_t i = 0; i < 3; ++i) {
        const FarPointer vector = machine.vector(static_cast<uint8_t>(0x22 + i));
        put_word(base + kPspTerminateVector + 4 * i, vector.offset);
        put_word(base + kPspTerminateVector + 4 * i + 2, vector.segment);
    }
    put_word(base + kPspParent, psp);
    put_word(base + kPspEnvironment, build_environment(machine, dos, program_path));
    base[kPspDosCall] = 0xCD;  // INT 21h, RETF
    base[kPspDosCall + 1] = 0x21;
    base[kPspDosCall + 2] = 0xCB;
    std::memset(base + kPspFcb1 + 1, ' ', kFcbNameBytes);
    std::memset(base + kPspFcb2 + 1, ' ', kFcbNameBytes);
    // A tail of 126 characters puts the carriage return at FFh, the PSP's last byte; one more
    // would push it to 100h, where the image goes.
    base[kPspTail] = static_cast<uint8_t>(tail.size());
    std::copy(tail.begin(), tail.end(), base + kPspTail + 1);  // ended by CR, not by a zero
    base[kPspTail + 1 + tail.size()] = kCarriageReturn;
    // This has to come before the image is copied, or it would wipe it.
    std::memset(base + kComEntry, 0, 0x10000 - kComEntry);
    std::memcpy(base + kComEntry, image, bytes);

    // The stack at the top of the segment, or of a smaller block.
    const uint32_t block_bytes = static_cast<uint32_t>(block) * kParagraphBytes;
    // A block of 0800h paragraphs has 8000h bytes, so SP is 7FFEh; from 1000h paragraphs up it
    // stays at FFFEh. The 2 bytes counted in the room check keep this word clear of the image.
    const uint16_t sp = static_cast<uint16_t>(block_bytes >= 0x10000 ? 0xFFFE : block_bytes - 2);
    put_word(base + sp, 0);

    regs = x86::Registers();
    for (uint16_t& segment : regs.seg) segment = psp;
    regs.ip = kComEntry;
    regs.set_word(x86::kSP, sp);
    regs.set_word(x86::kCX, kStartCx);
    regs.set_word(x86::kDX, psp);
    regs.set_word(x86::kSI, kComEntry);
    regs.set_word(x86::kDI, sp);
    regs.set_word(x86::kBP, kStartBp);
    return true;
}

}  // namespace sim
