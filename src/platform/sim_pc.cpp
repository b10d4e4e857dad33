/*
 * Carries out the program's PC services on one attached simulated machine, and ends a run by
 * throwing. attach_machine sets the machine, the firmware gate and the heap counters together, and
 * the services reach them through machine() and gate(). Port and memory access goes straight to
 * the machine; interrupts, probes and timing loops go through the gate. Memory reads, interrupts
 * and probes count the logged faults before the call and hand that count to check_faults
 * afterwards. Allocated blocks live on the host's heap but are charged to the machine's budget.
 */
#include "platform/sim_pc.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/pc_constants.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/machine.h"
#include "sim/simulated_pc.h"

namespace sim_pc {

namespace {

// Null means detached. machine() and gate() both test this pointer alone, so current_gate has to
// be set and cleared together with it.
sim::Machine* current = nullptr;
// The attached PC's gate to its firmware and processor, with its DOS process.
std::unique_ptr<sim::FirmwareGate> current_gate;
HeapCounters heap{};

// Each block carries its size in front, so that release can give the
// budget back, and sits in the list of the run's live blocks, so that the
// end of the run can take back what the program still holds (DOS frees a
// program's memory when it ends; the save buffers are never released).
struct BlockHeader {
    uint32_t magic;
    uint32_t bytes;
    BlockHeader* previous;
    BlockHeader* next;
    uint64_t padding;  // keeps the block 16-byte aligned
};
// allocate returns the address just past the header, so the block is aligned only if the header's
// size is a multiple of 16. With 8-byte pointers the fields add up to 4 + 4 + 8 + 8 + 8 = 32.
static_assert(sizeof(BlockHeader) % 16 == 0, "blocks stay 16-byte aligned");
constexpr uint32_t kBlockMagic = 0x4B4F5256;  // "KORV"

BlockHeader* live_blocks = nullptr;

// Takes a block out of the list of live blocks and gives it back.
void free_block(BlockHeader* header) {
    if (header->previous != nullptr) {
        header->previous->next = header->next;
    } else {
        live_blocks = header->next;
    }
    if (header->next != nullptr) header->next->previous = header->previous;
    header->magic = 0;
    std::free(header);
}

void free_live_blocks() {
    BlockHeader* block = live_blocks;
    live_blocks = nullptr;
    while (block != nullptr) {
        // The link is read first because the header is gone after the free.
        BlockHeader* next = block->next;
        block->magic = 0;
        std::free(block);
        block = next;
    }
}

[[noreturn]] __attribute__((noinline, cold)) void no_machine_attached() {
    throw MachineFaulted{"a PC service was used with no machine attached"};
}

// Every port access goes through here: the check stays inline and the throw
// out of line.
inline sim::Machine& machine() {
    if (__builtin_expect(current == nullptr, 0)) no_machine_attached();
    return *current;
}

inline sim::FirmwareGate& gate() {
    if (__builtin_expect(current == nullptr, 0)) no_machine_attached();
    return *current_gate;
}

// Turns a fault the machine logged since `faults_before` into the exception
// that stops the run.
void check_faults(size_t faults_before) {
    // Needs an attached machine, which the callers ensure by going through machine() first. With 2
    // faults before and 4 after, the fourth one's description is thrown.
    const auto& faults = current->faults();
    if (faults.size() > faults_before) throw MachineFaulted{faults.back().description};
}

}  // namespace

void attach_machine(sim::SimulatedPc* pc) {
    free_live_blocks();
    current = pc == nullptr ? nullptr : &pc->machine;
    current_gate.reset(pc == nullptr ? nullptr : new sim::FirmwareGate(pc->machine, pc->dos));
    heap = HeapCounters{};
    heap.budget_bytes = pc == nullptr ? 0 : pc->machine.config().pc.program_heap_bytes;
}

sim::Machine* attached_machine() {
    return current;
}

// The counters belong to the current attachment: detaching sets them to 0, so they have to be read
// before the AttachedMachine guard goes.
const HeapCounters& heap_counters() {
    return heap;
}

const std::string& program_output() {
    return gate().dos().standard_output;
}

}  // namespace sim_pc

using sim_pc::gate;
using sim_pc::machine;

uint8_t inb(uint16_t port) {
    return machine().in(port);
}

void outb(uint16_t port, uint8_t value) {
    machine().out(port, value);
}

void delay_reads(uint8_t count) {
    machine().repeat_in(kSystemControlPort, count);
}

void wait_while_port_bits(uint16_t port, uint8_t mask) {
    (void)machine().in_until(port, mask, false);
}

void wait_until_port_bits(uint16_t port, uint8_t mask) {
    (void)machine().in_until(port, mask, true);
}

void interrupts_off() {
    machine().interrupt_flag().off();
}

void interrupts_on() {
    machine().interrupt_flag().on();
}

// Only reads the flag; the caller turns interrupts off itself. Nested sections work because an
// inner one that saved 0 leaves them off when it restores.
uint8_t save_interrupts() {
    return machine().interrupt_flag().enabled() ? 1 : 0;
}

void restore_interrupts(uint8_t saved) {
    if (saved != 0) {
        machine().interrupt_flag().on();
    } else {
        machine().interrupt_flag().off();
    }
}

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    sim::Machine& m = machine();
    // Counting before the read keeps an older fault in the log from being taken for this one's.
    const size_t faults = m.faults().size();
    const uint8_t value = m.read_byte(segment, offset);
    sim_pc::check_faults(faults);
    return value;
}

uint16_t peek_word(uint16_t segment, uint16_t offset) {
    sim::Machine& m = machine();
    const size_t faults = m.faults().size();
    const uint16_t value = m.read_word(segment, offset);
    sim_pc::check_faults(faults);
    return value;
}

void poke_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    machine().write_byte(segment, offset, value);
}

void poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
    machine().write_word(segment, offset, value);
}

namespace {

// Runs one interrupt on a copy of the registers. A fault throws before anything is copied back, so
// regs then keeps the values it came in with; when the interrupt ends the DOS process, the results
// are copied back first and ProcessEnded follows.
void run_interrupt(uint8_t number, Regs& regs) {
    const sim::Machine& m = machine();
    sim::CpuRegisters cpu;
    cpu.ax = regs.ax;
    cpu.bx = regs.bx;
    cpu.cx = regs.cx;
    cpu.dx = regs.dx;
    cpu.si = regs.si;
    cpu.di = regs.di;
    cpu.ds = sim::program_area().segment;
    cpu.es = regs.es;
    cpu.carry = regs.carry != 0;
    const size_t faults = m.faults().size();
    sim::FirmwareGate& g = gate();
    const bool handled = g.interrupt(number, cpu);
    // Comes before the test of `handled`, so that a logged fault's own description wins over the
    // general message below.
    sim_pc::check_faults(faults);
    if (!handled) throw sim_pc::MachineFaulted{"INT call failed without a fault record"};
    regs.ax = cpu.ax;
    regs.bx = cpu.bx;
    regs.cx = cpu.cx;
    regs.dx = cpu.dx;
    regs.si = cpu.si;
    regs.di = cpu.di;
    regs.es = cpu.es;
    regs.carry = cpu.carry ? 1 : 0;
    if (g.dos().ended) throw sim_pc::ProcessEnded{g.dos().exit_code};
}

}  // namespace

void call_interrupt(uint8_t number, Regs& regs) {
    run_interrupt(number, regs);
}

void call_interrupt_with_block(uint8_t number, Regs& regs, void* block, uint16_t bytes) {
    // The program's memory is the host's; the block is copied into the
    // machine's program area for the call and back afterwards.
    sim::Machine& m = machine();
    const sim::FarPointer area = sim::program_area();
    const uint32_t address = sim::Machine::linear_address(area.segment, area.offset);
    auto* data = static_cast<uint8_t*>(block);
    std::memcpy(m.memory() + address, data, bytes);
    // ES:BX tells the interrupt where the block lies, so whatever the caller had in these two
    // registers is lost.
    regs.es = area.segment;
    regs.bx = area.offset;
    // The copy back sits in a destructor so that it also happens when run_interrupt throws. The
    // caller's block must therefore stay valid until the exception has left this function.
    struct CopyBack {
        sim::Machine& machine;
        uint8_t* data;
        uint32_t address;
        uint16_t bytes;
        ~CopyBack() { std::memcpy(data, machine.memory() + address, bytes); }
    } copy_back{m, data, address, bytes};
    run_interrupt(number, regs);
}

void* allocate(uint16_t bytes) {
    // Called only for its check: without a machine it throws before any counter changes.
    machine();
    sim_pc::HeapCounters& heap = sim_pc::heap;
    // The sum is made in 64 bits so that it cannot wrap. With a budget of 1000 and 900 bytes live,
    // a request for 100 still fits and one for 101 is refused and counted as a failure.
    if (static_cast<uint64_t>(heap.live_bytes) + bytes > heap.budget_bytes) {
        ++heap.failures;
        return nullptr;
    }
    auto* header =
        static_cast<sim_pc::BlockHeader*>(std::malloc(sizeof(sim_pc::BlockHeader) + bytes));
    if (header == nullptr) {
        ++heap.failures;
        return nullptr;
    }
    header->magic = sim_pc::kBlockMagic;
    header->bytes = bytes;
    header->previous = nullptr;
    header->next = sim_pc::live_blocks;
    header->padding = 0;
    if (header->next != nullptr) header->next->previous = header;
    sim_pc::live_blocks = header;
    ++heap.allocations;
    ++heap.live_blocks;
    heap.live_bytes += bytes;
    return header + 1;
}

void release(void* block) {
    if (block == nullptr) return;
    // Steps back over the header that allocate put in front; the magic number is tested before any
    // counter or link changes.
    auto* header = static_cast<sim_pc::BlockHeader*>(block) - 1;
    if (header->magic != sim_pc::kBlockMagic) {
        throw sim_pc::MachineFaulted{"release of a block that allocate did not give"};
    }
    sim_pc::HeapCounters& heap = sim_pc::heap;
    ++heap.releases;
    if (heap.live_blocks > 0) --heap.live_blocks;
    heap.live_bytes -= header->bytes <= heap.live_bytes ? header->bytes : heap.live_bytes;
    sim_pc::free_block(header);
}

void write_stdout(const char* bytes, uint16_t length) {
    gate().dos().standard_output.append(bytes, length);
}

void end_process(uint8_t exit_code) {
    sim::end_process(gate().dos(), exit_code);
    throw sim_pc::ProcessEnded{exit_code};
}

void read_clock(ClockReading& now) {
    // The clock is read once, so all the fields belong to the same instant even when a second or a
    // day is just turning.
    const sim::CalendarInstant instant = machine().calendar_now();
    now.year = instant.year;
    now.month = instant.month;
    now.day = instant.day;
    now.weekday = instant.weekday;
    now.hour = instant.hour;
    now.minute = instant.minute;
    now.second = instant.second;
}

namespace {
// Puts the same fault count around a gate probe as around the memory reads: a probe that logs a
// fault throws, and its value is dropped.
template <typename Probe>
auto run_probe(Probe probe) {
    const sim::Machine& m = machine();
    const size_t faults = m.faults().size();
    const auto value = probe(gate());
    sim_pc::check_faults(faults);
    return value;
}
}  // namespace

uint8_t probe_push_sp_decrements() {
    return run_probe([](sim::FirmwareGate& g) { return g.probe_push_sp_decrements(); });
}

uint16_t probe_shift_left_by_32() {
    return run_probe([](sim::FirmwareGate& g) { return g.probe_shift_left_by_32(); });
}

uint8_t probe_gdtr_sixth_byte() {
    return run_probe([](sim::FirmwareGate& g) { return g.probe_gdtr_sixth_byte(); });
}

uint8_t probe_alignment_flag_sticks() {
    return run_probe([](sim::FirmwareGate& g) { return g.probe_alignment_flag_sticks(); });
}

void run_division_passes(uint8_t passes, uint8_t full) {
    gate().run_division_passes(passes, full != 0);
}

void nop_loop(uint16_t passes) {
    gate().nop_loop(passes);
}

void minimal_pause() {
    gate().minimal_pause();
}

void minimal_pauses(uint8_t count) {
    gate().minimal_pauses(count);
}

// The same instructions as KORVEDIA.COM's window (platform/dos_pc.cpp).
uint16_t pit_counts_across_delay_reads(uint8_t reads) {
    return gate().pit_counts_across_delay_reads(reads);
}
