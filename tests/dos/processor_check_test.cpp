// The processor check at the start of the .COM programs, run byte by byte on
// small models of the 8086, 80186, 286 and 386 in real mode.
//
// DOSBox emulates only the 386 and later, so the refusal on older
// processors cannot be seen there. This interpreter knows only 8086
// instructions and the one way the four classes differ that the check
// relies on: what a POPF leaves in FLAGS bits 12 to 15 (always set on the
// 8086 and 80186, always clear on the 286 in real mode, bits 12 to 14 as
// written on the 386). An instruction it does not know fails the test, so
// running the check from the entry to its end on all four models also
// proves that everything up to the 386 part is 8086 code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dosbox_session.h"

namespace {

// Selects which FLAGS behaviour RealModeModel imitates. The fixture loads a program's .COM image
// and takes the address of processor_accepted from its ELF file; each run_on call then builds a
// fresh model for one of these classes and steps it until it reaches that address, exits through
// DOS or meets something it does not know. The resulting Outcome is what the tests judge, while
// the set of executed bytes is kept across the runs of one test.
enum class Processor { I8086, I80186, I80286, I80386 };

// DOS loads a .COM file at offset 100h, behind the program segment prefix, so this is both the
// load address of the image and the first IP.
constexpr uint16_t kComEntry = 0x100;
constexpr uint16_t kFlagZero = 0x0040;
constexpr uint16_t kFlagDirection = 0x0400;

// At most one of accepted, exited and a non-empty fault describes how a run ended. If all three
// are unset, the run used up its step limit, so a test has to look at accepted or exited as well
// as at fault.
struct Outcome {
    bool accepted = false;  // reached the first instruction of the 386 part
    bool exited = false;
    uint8_t exit_code = 0;
    std::string output;  // what INT 21h AH=40h wrote to handle 1
    std::string fault;   // why the run stopped otherwise
    uint16_t flags_at_end = 0;
};

// 8086 registers in encoding order: AX CX DX BX SP BP SI DI.
class RealModeModel {
public:
    RealModeModel(Processor processor, const std::vector<uint8_t>& com_image)
        : processor_(processor), memory_(0x10000, 0) {
        // The second condition cuts an image off at the end of the 64 KB segment, leaving room for
        // FF00h bytes from 100h up.
        for (size_t i = 0; i < com_image.size() && kComEntry + i < memory_.size(); ++i) {
            memory_[kComEntry + i] = com_image[i];
        }
        reg_[kSp] = 0xFFFE;  // DOS leaves a zero word on the stack of a .COM
        // Even the starting FLAGS go through stored_flags, so the program begins with a value its
        // processor class could hold: 0202h becomes F202h on the 8086 and 80186 and stays 0202h on
        // the 286 and 386.
        flags_ = stored_flags(0x0202);
    }

    // Steps from the entry until one of the endings. `executed` is only added to, never cleared,
    // so a caller can pass the same set to several runs and get their union.
    Outcome run(uint16_t accepted_address, std::set<uint16_t>& executed) {
        Outcome outcome;
        ip_ = kComEntry;
        // The limit ends a check that loops for ever; the outcome then has neither accepted nor
        // exited set.
        for (int steps = 0; steps < 200000; ++steps) {
            // Tested before the step, so the instruction at the accepted address is never decoded.
            // It may be 386 code, which this interpreter would report as a fault.
            if (ip_ == accepted_address) {
                outcome.accepted = true;
                break;
            }
            const uint16_t start = ip_;
            if (!step(outcome)) break;
            // Uses the end of the fetched bytes and not ip_, because a taken jump has already
            // moved ip_ elsewhere. Only fetched bytes count: data read by SCASB or by the DOS
            // write is not marked as executed.
            for (uint16_t at = start; at < fetched_up_to_; ++at) executed.insert(at);
            // Comes after the marking, so that the bytes of the exiting INT are counted too.
            if (outcome.exited) break;
        }
        outcome.flags_at_end = flags_;
        return outcome;
    }

    uint16_t entry_flags() const { return stored_flags(0x0202); }

private:
    enum { kAx, kCx, kDx, kBx, kSp, kBp, kSi, kDi };

    // What FLAGS holds after a POPF of `written`, by processor class.
    uint16_t stored_flags(uint16_t written) const {
        // Bit 1 of FLAGS always reads as set and bits 3 and 5 as clear on all these processors;
        // the switch then settles the top four bits. A POPF of 7202h, for example, reads back as
        // F202h on the 8086, 0202h on the 286 and 7202h on the 386.
        uint16_t value = static_cast<uint16_t>((written | 0x0002) & ~0x0028);
        switch (processor_) {
            case Processor::I8086:
            case Processor::I80186:
                return static_cast<uint16_t>(value | 0xF000);
            case Processor::I80286:
                return static_cast<uint16_t>(value & 0x0FFF);
            case Processor::I80386:
                return static_cast<uint16_t>(value & 0x7FFF);
        }
        return value;
    }

    uint8_t fetch() {
        // ip_ is 16 bits wide and memory_ holds 10000h bytes, so the index wraps within the
        // segment and cannot leave the vector.
        const uint8_t byte = memory_[ip_++];
        fetched_up_to_ = ip_;
        return byte;
    }
    uint16_t fetch_word() {
        const uint8_t low = fetch();
        return static_cast<uint16_t>(low | (fetch() << 8));
    }
    void push(uint16_t value) {
        reg_[kSp] = static_cast<uint16_t>(reg_[kSp] - 2);
        memory_[reg_[kSp]] = static_cast<uint8_t>(value);
        memory_[static_cast<uint16_t>(reg_[kSp] + 1)] = static_cast<uint8_t>(value >> 8);
    }
    uint16_t pop() {
        const uint16_t value = static_cast<uint16_t>(
            memory_[reg_[kSp]] | (memory_[static_cast<uint16_t>(reg_[kSp] + 1)] << 8));
        reg_[kSp] = static_cast<uint16_t>(reg_[kSp] + 2);
        return value;
    }
    // Takes the 8086 encoding of byte registers: 0 to 3 are AL, CL, DL, BL and 4 to 7 are AH, CH,
    // DH, BH. The low two bits pick the word register, so index 4 is the high half of AX.
    uint8_t byte_register(int index) const {
        const uint16_t word = reg_[index & 3];
        return static_cast<uint8_t>(index < 4 ? word : word >> 8);
    }
    void set_byte_register(int index, uint8_t value) {
        uint16_t& word = reg_[index & 3];
        word = index < 4 ? static_cast<uint16_t>((word & 0xFF00) | value)
                         : static_cast<uint16_t>((word & 0x00FF) | (value << 8));
    }
    // Zero is the only arithmetic flag the model keeps. That is enough because JZ and JNZ are the
    // only conditional jumps step accepts; a jump on any other flag ends as an unknown opcode.
    void set_zero(bool zero) {
        flags_ = static_cast<uint16_t>(zero ? (flags_ | kFlagZero) : (flags_ & ~kFlagZero));
    }
    bool zero() const { return (flags_ & kFlagZero) != 0; }

    // The register-to-register form of a ModR/M byte; memory forms are not
    // used by the check.
    bool register_form(uint8_t modrm, Outcome& outcome) {
        if ((modrm & 0xC0) == 0xC0) return true;
        outcome.fault = "memory operand in the check";
        return false;
    }

    // Executes one instruction, with a REPNE SCASB counted as one however long it scans. Returns
    // false only with outcome.fault set; a DOS exit returns true and is noticed by run through
    // outcome.exited.
    bool step(Outcome& outcome) {
        const uint16_t at = ip_;
        const uint8_t opcode = fetch();
        if (opcode >= 0x50 && opcode <= 0x57) {
            push(reg_[opcode - 0x50]);
        } else if (opcode >= 0x58 && opcode <= 0x5F) {
            reg_[opcode - 0x58] = pop();
        } else if (opcode >= 0x40 && opcode <= 0x47) {
            reg_[opcode - 0x40]++;
            set_zero(reg_[opcode - 0x40] == 0);
        } else if (opcode >= 0x48 && opcode <= 0x4F) {
            reg_[opcode - 0x48]--;
            set_zero(reg_[opcode - 0x48] == 0);
        } else if (opcode >= 0xB0 && opcode <= 0xB7) {
            set_byte_register(opcode - 0xB0, fetch());
        } else if (opcode >= 0xB8 && opcode <= 0xBF) {
            reg_[opcode - 0xB8] = fetch_word();
        } else {
            switch (opcode) {
                case 0xFC:
                    flags_ = static_cast<uint16_t>(flags_ & ~kFlagDirection);
                    break;
                case 0x9C:
                    push(flags_);
                    break;
                case 0x9D:
                    // The line the whole check turns on: the popped word is filtered by processor
                    // class, so a following PUSHF shows which of bits 12 to 15 could be changed.
                    flags_ = stored_flags(pop());
                    break;
                case 0x25:
                    reg_[kAx] &= fetch_word();
                    set_zero(reg_[kAx] == 0);
                    break;
                case 0x0D:
                    reg_[kAx] |= fetch_word();
                    set_zero(reg_[kAx] == 0);
                    break;
                case 0x3D:
                    set_zero(reg_[kAx] == fetch_word());
                    break;
                case 0xA9:
                    set_zero((reg_[kAx] & fetch_word()) == 0);
                    break;
                case 0x89: {  // MOV r/m16, r16
                    const uint8_t modrm = fetch();
                    if (!register_form(modrm, outcome)) return false;
                    reg_[modrm & 7] = reg_[(modrm >> 3) & 7];
                    break;
                }
                case 0x8B: {  // MOV r16, r/m16
                    const uint8_t modrm = fetch();
                    if (!register_form(modrm, outcome)) return false;
                    reg_[(modrm >> 3) & 7] = reg_[modrm & 7];
                    break;
                }
                case 0x30:    // XOR r/m8, r8
                case 0x32: {  // XOR r8, r/m8
                    const uint8_t modrm = fetch();
                    if (!register_form(modrm, outcome)) return false;
                    // The two opcodes differ only in direction: 30h writes the register in the low
                    // three bits of ModR/M, 32h the one in bits 3 to 5.
                    const int to = opcode == 0x30 ? (modrm & 7) : ((modrm >> 3) & 7);
                    const int from = opcode == 0x30 ? ((modrm >> 3) & 7) : (modrm & 7);
                    set_byte_register(to, byte_register(to) ^ byte_register(from));
                    set_zero(byte_register(to) == 0);
                    break;
                }
                case 0xF7: {  // group 3, word: NOT only
                    const uint8_t modrm = fetch();
                    if (!register_form(modrm, outcome)) return false;
                    // Bits 3 to 5 of ModR/M choose the operation within the group, and 2 is NOT.
                    // NOT changes no flags, hence no set_zero below.
                    if (((modrm >> 3) & 7) != 2) {
                        outcome.fault = "group 3 operation other than NOT";
                        return false;
                    }
                    reg_[modrm & 7] = static_cast<uint16_t>(~reg_[modrm & 7]);
                    break;
                }
                case 0x74:
                case 0x75: {
                    const int8_t displacement = static_cast<int8_t>(fetch());
                    // The displacement has been fetched by now, whether or not the jump is taken,
                    // so it counts from the next instruction. A JNZ at 0110h with displacement FEh
                    // (-2) goes to 0112h - 2 = 0110h, back to itself.
                    if (zero() == (opcode == 0x74)) ip_ = static_cast<uint16_t>(ip_ + displacement);
                    break;
                }
                case 0xEB: {
                    const int8_t displacement = static_cast<int8_t>(fetch());
                    ip_ = static_cast<uint16_t>(ip_ + displacement);
                    break;
                }
                case 0xF2: {  // REPNE, only with SCASB
                    if (fetch() != 0xAE) {
                        outcome.fault = "REPNE with an instruction other than SCASB";
                        return false;
                    }
                    // CX drops and DI advances before the comparison ends the loop, so a match
                    // leaves DI one past the byte found. Starting from CX = FFFFh, a match on the
                    // third byte leaves FFFCh, whose NOT is 3. With CX zero at the start nothing
                    // is read and the zero flag stays as it was.
                    while (reg_[kCx] != 0) {
                        reg_[kCx]--;
                        const uint8_t seen = memory_[reg_[kDi]];
                        reg_[kDi]++;
                        set_zero(seen == byte_register(0));
                        if (zero()) break;
                    }
                    break;
                }
                case 0xCD:
                    return interrupt(fetch(), outcome);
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

    // Stands in for DOS with two functions, chosen by AH: write to handle 1 and end process. Any
    // other interrupt, function or handle is a fault.
    bool interrupt(uint8_t number, Outcome& outcome) {
        const uint8_t function = byte_register(4);
        if (number == 0x21 && function == 0x40 && reg_[kBx] == 1) {
            for (uint16_t i = 0; i < reg_[kCx]; ++i) {
                outcome.output += static_cast<char>(memory_[static_cast<uint16_t>(reg_[kDx] + i)]);
            }
            // DOS returns the number of bytes written in AX.
            reg_[kAx] = reg_[kCx];
            return true;
        }
        if (number == 0x21 && function == 0x4C) {
            outcome.exited = true;
            outcome.exit_code = byte_register(0);
            return true;
        }
        char text[64];
        std::snprintf(text, sizeof text, "INT %02Xh AH=%02Xh", number, function);
        outcome.fault = text;
        return false;
    }

    Processor processor_;
    std::vector<uint8_t> memory_;
    uint16_t reg_[8] = {};
    uint16_t ip_ = 0;
    uint16_t flags_ = 0;
    uint16_t fetched_up_to_ = 0;  // one past the last byte of the instruction
};

// A file that cannot be opened gives an empty vector, which SetUp turns into a failure.
std::vector<uint8_t> read_binary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// The address of a symbol in the program's ELF image, from nm.
uint16_t symbol_address(const std::string& elf, const std::string& symbol) {
    // KORVEDIA_NM is a string macro that has to come from the build, as nothing here defines it.
    const std::string command = std::string(KORVEDIA_NM) + " " + elf;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    char line[512];
    uint16_t address = 0;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        unsigned long value = 0;
        char type = 0;
        char name[400] = {};
        // Undefined symbols have no address in nm's listing, so their lines fail the three-field
        // parse. The name must match in full.
        if (std::sscanf(line, "%lx %c %399s", &value, &type, name) == 3 && symbol == name) {
            address = static_cast<uint16_t>(value);
        }
    }
    pclose(pipe);
    // Still 0 if the symbol was not found; SetUp rejects that because the address must lie above
    // kComEntry.
    return address;
}

// `name` is both the base name of the build files and the test's name suffix; `refusal` must equal
// the output byte for byte, CR LF included.
struct ProgramCase {
    const char* name;
    const char* refusal;
};

void PrintTo(const ProgramCase& test_case, std::ostream* out) {
    *out << test_case.name;
}

class ProcessorCheck : public ::testing::TestWithParam<ProgramCase> {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs on an empty image
    // or without an end address.
    void SetUp() override {
        const std::string base = dos_test::dos_build_file(GetParam().name);
        image = read_binary(base + ".COM");
        accepted = symbol_address(base + ".elf", "processor_accepted");
        ASSERT_FALSE(image.empty());
        ASSERT_GT(accepted, kComEntry) << "processor_accepted not found in " << base << ".elf";
    }
    // Each call starts from fresh memory and registers, but `executed` keeps growing over the
    // calls of one test.
    Outcome run_on(Processor processor) {
        RealModeModel model(processor, image);
        entry_flags = model.entry_flags();
        return model.run(accepted, executed);
    }
    std::vector<uint8_t> image;
    uint16_t accepted = 0;
    uint16_t entry_flags = 0;
    std::set<uint16_t> executed;
};

TEST_P(ProcessorCheck, OlderProcessorsGetTheSentenceAndExitCode1) {
    for (const Processor processor : {Processor::I8086, Processor::I80186, Processor::I80286}) {
        SCOPED_TRACE(static_cast<int>(processor));
        const Outcome outcome = run_on(processor);
        EXPECT_EQ(outcome.fault, "");
        EXPECT_FALSE(outcome.accepted);
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.output, GetParam().refusal);
    }
}

TEST_P(ProcessorCheck, The386GoesOnWithItsFlagsAsTheyWere) {
    const Outcome outcome = run_on(Processor::I80386);
    EXPECT_EQ(outcome.fault, "");
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.output, "");
    // Bits 12 to 14 only, the ones the 386 model stores as written. They are clear on entry, so a
    // check that left NT set would show 4000h against 0.
    EXPECT_EQ(outcome.flags_at_end & 0x7000, entry_flags & 0x7000)
        << "IOPL and NT back as DOS left them";
}

// Between them the four runs execute every byte in front of the 386 part,
// so none of it is left unchecked by the 8086-only interpreter.
TEST_P(ProcessorCheck, EveryByteBeforeThe386PartRunsOnTheModels) {
    for (const Processor processor :
         {Processor::I8086, Processor::I80186, Processor::I80286, Processor::I80386}) {
        run_on(processor);
    }
    // Stops short of `accepted`, which no run executes. Data placed in this range would fail as
    // well, since only fetched bytes are recorded.
    for (uint16_t at = kComEntry; at < accepted; ++at) {
        EXPECT_TRUE(executed.count(at) != 0) << "byte at " << std::hex << at << "h never ran";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProcessorCheck,
    ::testing::Values(
        ProgramCase{"KORVEDIA", "KORVEDIA needs a 386 or later processor in this build.\r\n"},
        ProgramCase{"KEYSTUFF", "KEYSTUFF needs a 386 or later processor in this build.\r\n"}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

}  // namespace
