// The start-up of the .COM programs run instruction by instruction on a
// small model of the 8086, from the entry at 100h to the call into C++.
//
// DOSBox emulates no processor older than the 386. This interpreter knows
// only 8086 instructions, and only those a start-up needs: one it does not
// know fails the test, so a run to the call shows that the start-up is 8086
// code and that no processor is turned away before the program runs. The
// runs also check what the start-up leaves for the C++ side: the zeroed data
// cleared, the memory block cut to 64 KB at the most (INT 21h AH=4Ah), the
// stack at the top of what the program keeps and that top recorded; and on
// a block too short for the zeroed data, the memory message with nothing
// written above the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dos/dosbox_session.h"
#include "link_map.h"

namespace {

const uint16_t kComEntry = 0x100;
const uint16_t kProgramSegment = 0x1000;  // where DOS loaded the program
const uint8_t kUntouched = 0xCC;          // what memory holds before the run

struct Outcome {
    bool reached = false;  // got to the call of the C++ entry
    std::string fault;     // why the run stopped otherwise
    uint16_t sp = 0;
    uint16_t resize_paragraphs = 0;  // BX of INT 21h AH=4Ah; 0 if never called
    int resize_calls = 0;
    std::string printed;  // INT 21h AH=09h's strings, without their '$'
    bool exited = false;  // ended through INT 21h AH=4Ch
    uint8_t exit_code = 0;
};

// 8086 registers in encoding order: AX CX DX BX SP BP SI DI.
class Model8086 {
public:
    Model8086(const std::vector<uint8_t>& image, uint16_t memory_top_segment)
        : memory_(0x10000, kUntouched) {
        for (size_t i = 0; i < image.size() && kComEntry + i < memory_.size(); ++i) {
            memory_[kComEntry + i] = image[i];
        }
        // The program segment prefix: its word at 02h is the first paragraph
        // past the program's memory block.
        memory_[2] = static_cast<uint8_t>(memory_top_segment);
        memory_[3] = static_cast<uint8_t>(memory_top_segment >> 8);
        reg_[kSp] = 0xFFFE;
    }

    Outcome run(uint16_t stop_at, std::vector<bool>& executed) {
        Outcome outcome;
        ip_ = kComEntry;
        for (int steps = 0; steps < 200000; ++steps) {
            if (ip_ == stop_at) {
                outcome.reached = true;
                break;
            }
            const uint16_t start = ip_;
            const bool stepped = step(outcome);
            if (outcome.exited) {
                for (uint16_t at = start; at < fetched_up_to_; ++at) executed[at] = true;
            }
            if (!stepped) break;
            for (uint16_t at = start; at < fetched_up_to_; ++at) executed[at] = true;
        }
        outcome.sp = reg_[kSp];
        return outcome;
    }

    uint8_t byte_at(uint16_t address) const { return memory_[address]; }
    uint16_t word_at(uint16_t address) const {
        return static_cast<uint16_t>(memory_[address] |
                                     (memory_[static_cast<uint16_t>(address + 1)] << 8));
    }

private:
    enum { kAx, kCx, kDx, kBx, kSp, kBp, kSi, kDi };

    uint8_t fetch() {
        const uint8_t byte = memory_[ip_++];
        fetched_up_to_ = ip_;
        return byte;
    }
    uint16_t fetch_word() {
        const uint8_t low = fetch();
        return static_cast<uint16_t>(low | (fetch() << 8));
    }
    void set_word(uint16_t address, uint16_t value) {
        memory_[address] = static_cast<uint8_t>(value);
        memory_[static_cast<uint16_t>(address + 1)] = static_cast<uint8_t>(value >> 8);
    }
    void push(uint16_t value) {
        reg_[kSp] = static_cast<uint16_t>(reg_[kSp] - 2);
        set_word(reg_[kSp], value);
    }
    uint16_t pop() {
        const uint16_t value = word_at(reg_[kSp]);
        reg_[kSp] = static_cast<uint16_t>(reg_[kSp] + 2);
        return value;
    }
    uint8_t byte_register(int index) const {
        const uint16_t word = reg_[index & 3];
        return static_cast<uint8_t>(index < 4 ? word : word >> 8);
    }
    void set_byte_register(int index, uint8_t value) {
        uint16_t& word = reg_[index & 3];
        word = index < 4 ? static_cast<uint16_t>((word & 0xFF00) | value)
                         : static_cast<uint16_t>((word & 0x00FF) | (value << 8));
    }

    // A ModR/M operand: a register (mod 11) or a direct address (mod 00,
    // r/m 110); the start-up uses no other form.
    bool operand(uint8_t modrm, bool& is_register, uint16_t& address, Outcome& outcome) {
        if ((modrm & 0xC0) == 0xC0) {
            is_register = true;
            return true;
        }
        if ((modrm & 0xC7) == 0x06) {
            is_register = false;
            address = fetch_word();
            return true;
        }
        outcome.fault = "memory operand form not modelled";
        return false;
    }
    bool read_word_operand(uint8_t modrm, uint16_t& value, Outcome& outcome) {
        bool is_register = false;
        uint16_t address = 0;
        if (!operand(modrm, is_register, address, outcome)) return false;
        value = is_register ? reg_[modrm & 7] : word_at(address);
        return true;
    }

    bool step(Outcome& outcome) {
        const uint16_t at = ip_;
        const uint8_t opcode = fetch();
        if (opcode >= 0x50 && opcode <= 0x57) {
            push(reg_[opcode - 0x50]);
        } else if (opcode >= 0x58 && opcode <= 0x5F) {
            reg_[opcode - 0x58] = pop();
        } else if (opcode >= 0xB0 && opcode <= 0xB7) {
            set_byte_register(opcode - 0xB0, fetch());
        } else if (opcode >= 0xB8 && opcode <= 0xBF) {
            reg_[opcode - 0xB8] = fetch_word();
        } else {
            switch (opcode) {
                case 0xFC:  // CLD
                    break;
                case 0x8C: {  // MOV r/m16, segment register: CS only
                    const uint8_t modrm = fetch();
                    if ((modrm & 0xF8) != 0xC8) {
                        outcome.fault = "segment register other than CS";
                        return false;
                    }
                    reg_[modrm & 7] = kProgramSegment;
                    break;
                }
                case 0x8B: {  // MOV r16, r/m16
                    const uint8_t modrm = fetch();
                    uint16_t value = 0;
                    if (!read_word_operand(modrm, value, outcome)) return false;
                    reg_[(modrm >> 3) & 7] = value;
                    break;
                }
                case 0x89: {  // MOV r/m16, r16
                    const uint8_t modrm = fetch();
                    bool is_register = false;
                    uint16_t address = 0;
                    if (!operand(modrm, is_register, address, outcome)) return false;
                    const uint16_t value = reg_[(modrm >> 3) & 7];
                    if (is_register) {
                        reg_[modrm & 7] = value;
                    } else {
                        set_word(address, value);
                    }
                    break;
                }
                case 0xA3:  // MOV [address], AX
                    set_word(fetch_word(), reg_[kAx]);
                    break;
                case 0x2B:    // SUB r16, r/m16
                case 0x33:    // XOR r16, r/m16
                case 0x3B: {  // CMP r16, r/m16
                    const uint8_t modrm = fetch();
                    uint16_t value = 0;
                    if (!read_word_operand(modrm, value, outcome)) return false;
                    uint16_t& target = reg_[(modrm >> 3) & 7];
                    const uint16_t before = target;
                    if (opcode == 0x2B) target = static_cast<uint16_t>(target - value);
                    if (opcode == 0x33) target = static_cast<uint16_t>(target ^ value);
                    carry_ = opcode != 0x33 && before < value;
                    break;
                }
                case 0x32:    // XOR r8, r/m8 (register form)
                case 0x30: {  // XOR r/m8, r8
                    const uint8_t modrm = fetch();
                    if ((modrm & 0xC0) != 0xC0) {
                        outcome.fault = "byte XOR with memory";
                        return false;
                    }
                    const int to = opcode == 0x30 ? (modrm & 7) : ((modrm >> 3) & 7);
                    const int from = opcode == 0x30 ? ((modrm >> 3) & 7) : (modrm & 7);
                    set_byte_register(to, byte_register(to) ^ byte_register(from));
                    carry_ = false;
                    break;
                }
                case 0x81:    // group 1, word, imm16: SUB or CMP
                case 0x83: {  // group 1, word, sign-extended imm8
                    const uint8_t modrm = fetch();
                    const int operation = (modrm >> 3) & 7;
                    if ((modrm & 0xC0) != 0xC0 || (operation != 5 && operation != 7)) {
                        outcome.fault = "group 1 form not modelled";
                        return false;
                    }
                    const uint16_t value =
                        opcode == 0x81 ? fetch_word()
                                       : static_cast<uint16_t>(static_cast<int8_t>(fetch()));
                    uint16_t& target = reg_[modrm & 7];
                    carry_ = target < value;
                    if (operation == 5) target = static_cast<uint16_t>(target - value);
                    break;
                }
                case 0xD3: {  // group 2, word, by CL: SHL or SHR
                    const uint8_t modrm = fetch();
                    const int operation = (modrm >> 3) & 7;
                    if ((modrm & 0xC0) != 0xC0 || (operation != 4 && operation != 5)) {
                        outcome.fault = "shift form not modelled";
                        return false;
                    }
                    // The 8086 shifts by the whole count.
                    const uint8_t count = byte_register(1);
                    uint32_t value = reg_[modrm & 7];
                    for (uint8_t i = 0; i < count; ++i)
                        value = operation == 4 ? value << 1 : value >> 1;
                    reg_[modrm & 7] = static_cast<uint16_t>(value);
                    break;
                }
                case 0xE8: {  // CALL rel16
                    const uint16_t displacement = fetch_word();
                    push(ip_);
                    ip_ = static_cast<uint16_t>(ip_ + displacement);
                    break;
                }
                case 0x72:    // JB
                case 0x73: {  // JAE
                    const int8_t displacement = static_cast<int8_t>(fetch());
                    if (carry_ == (opcode == 0x72)) ip_ = static_cast<uint16_t>(ip_ + displacement);
                    break;
                }
                case 0xF3: {  // REP, only with STOSB
                    if (fetch() != 0xAA) {
                        outcome.fault = "REP with an instruction other than STOSB";
                        return false;
                    }
                    while (reg_[kCx] != 0) {
                        memory_[reg_[kDi]] = byte_register(0);
                        reg_[kDi]++;
                        reg_[kCx]--;
                    }
                    break;
                }
                case 0xCD: {
                    const uint8_t number = fetch();
                    if (number == 0x21 && byte_register(4) == 0x09) {
                        for (uint16_t at = reg_[kDx]; memory_[at] != '$'; ++at)
                            outcome.printed.push_back(static_cast<char>(memory_[at]));
                        break;
                    }
                    if (number == 0x21 && byte_register(4) == 0x4C) {
                        outcome.exited = true;
                        outcome.exit_code = byte_register(0);
                        return false;
                    }
                    if (number != 0x21 || byte_register(4) != 0x4A) {
                        char text[64];
                        std::snprintf(text, sizeof text, "INT %02Xh AH=%02Xh", number,
                                      byte_register(4));
                        outcome.fault = text;
                        return false;
                    }
                    outcome.resize_paragraphs = reg_[kBx];
                    ++outcome.resize_calls;
                    carry_ = false;
                    break;
                }
                default: {
                    char text[64];
                    std::snprintf(text, sizeof text, "opcode %02Xh at %04Xh", opcode, at);
                    outcome.fault = text;
                    return false;
                }
            }
        }
        return true;
    }

    std::vector<uint8_t> memory_;
    uint16_t reg_[8] = {};
    uint16_t ip_ = 0;
    bool carry_ = false;
    uint16_t fetched_up_to_ = 0;  // one past the last byte of the instruction
};

std::vector<uint8_t> read_binary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The block DOS gave, in paragraphs from the program segment, and what the
// start-up must make of it.
struct BlockCase {
    const char* name;
    uint16_t block_paragraphs;
    uint16_t kept_paragraphs;  // 1000h at the most
};

const BlockCase kBlocks[] = {
    {"all of 640 KB", 0x8FFF, 0x1000},
    {"exactly 64 KB", 0x1000, 0x1000},
    {"only 40 KB", 0x0A00, 0x0A00},
};

class StartupOn8086 : public ::testing::TestWithParam<std::string> {};

TEST_P(StartupOn8086, RunsToTheCallWithDataZeroedBlockCutAndStackAtTheTopOrEndsWhenShort) {
    const std::string base = dos_test::dos_build_file(GetParam());
    const std::vector<uint8_t> image = read_binary(base + ".COM");
    const dos_memory::LinkMap map = dos_memory::read_link_map(read_text(base + ".map"));
    uint32_t entry = 0;
    uint32_t memory_top = 0;
    uint32_t heap_start = 0;
    ASSERT_FALSE(image.empty());
    ASSERT_TRUE(map.symbol_address("com_entry_", entry));
    ASSERT_TRUE(map.symbol_address("_program_memory_top", memory_top));
    ASSERT_TRUE(map.symbol_address("_heap_start", heap_start));
    const uint32_t zeroed = map.segment_address("_BSS");
    ASSERT_GT(zeroed, kComEntry + 0u);

    std::vector<bool> executed(0x10000, false);
    for (const BlockCase& block : kBlocks) {
        SCOPED_TRACE(block.name);
        Model8086 model(image, static_cast<uint16_t>(kProgramSegment + block.block_paragraphs));
        const Outcome outcome = model.run(static_cast<uint16_t>(entry), executed);
        ASSERT_EQ(outcome.fault, "");
        ASSERT_TRUE(outcome.reached);

        EXPECT_EQ(outcome.resize_calls, 1);
        EXPECT_EQ(outcome.resize_paragraphs, block.kept_paragraphs);
        const uint32_t top = block.kept_paragraphs * 16u;
        EXPECT_EQ(model.word_at(static_cast<uint16_t>(memory_top)), static_cast<uint16_t>(top));
        EXPECT_EQ(model.word_at(static_cast<uint16_t>(memory_top + 2)),
                  static_cast<uint16_t>(top >> 16));
        // The call has pushed its return address on the stack whose top is 2
        // below the memory's end.
        EXPECT_EQ(outcome.sp, static_cast<uint16_t>(top - 2 - 2));
        for (uint32_t at = zeroed; at < heap_start; ++at) {
            ASSERT_EQ(model.byte_at(static_cast<uint16_t>(at)), 0)
                << "zeroed data at " << std::hex << at;
        }
        EXPECT_EQ(model.byte_at(static_cast<uint16_t>(heap_start)), kUntouched)
            << "the heap is left as it was";
    }

    // A block that holds the file but not the zeroed data and the least
    // stack: the memory message and exit code 1, with nothing written above
    // the file (the next block's memory control block may be right there)
    // and the block left as DOS gave it.
    const uint32_t file_end = kComEntry + static_cast<uint32_t>(image.size());
    const uint16_t short_blocks[] = {
        static_cast<uint16_t>((file_end + 15) / 16),
        static_cast<uint16_t>(heap_start / 16 - 1),
        static_cast<uint16_t>((heap_start + 512) / 16),
    };
    for (const uint16_t paragraphs : short_blocks) {
        SCOPED_TRACE(paragraphs);
        Model8086 model(image, static_cast<uint16_t>(kProgramSegment + paragraphs));
        const Outcome outcome = model.run(static_cast<uint16_t>(entry), executed);
        ASSERT_EQ(outcome.fault, "");
        EXPECT_FALSE(outcome.reached);
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.printed,
                  "\r\n\r\nInsufficient memory. Clear out some of your applications\r\n"
                  "from DOS memory.");
        EXPECT_EQ(outcome.resize_calls, 0);
        for (uint32_t at = file_end; at < 0x10000; ++at) {
            ASSERT_EQ(model.byte_at(static_cast<uint16_t>(at)), kUntouched)
                << "written above the file at " << std::hex << at;
        }
    }

    // Between them the runs executed every byte from the entry to the call
    // and of the short block's path.
    uint32_t call_end = kComEntry;
    for (uint32_t at = kComEntry; at < 0x10000; ++at) {
        if (executed[at]) call_end = at + 1;
    }
    ASSERT_GT(call_end, kComEntry + 0u);
    for (uint32_t at = kComEntry; at < call_end; ++at) {
        EXPECT_TRUE(executed[at]) << "byte at " << std::hex << at << "h never ran";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, StartupOn8086, ::testing::Values("KORVEDIA", "KEYSTUFF"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
