#include "survey/cpu_identification.h"

#include "platform/paced_io.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"
#include "survey/machine_info.h"

const char* const cpu_type_names[5] = {"8088", "80188", "286", "386", "486"};

namespace {

const uint8_t kGdtrSixthByteOn286 = 0xFF;

struct SpeedRow {
    uint8_t passes;
    uint32_t speed_constant;  // cycles of 100 pairs x passes x 11.9318
};

const SpeedRow kSpeedTable[5] = {
    {10, 1753975UL}, {50, 2386360UL}, {100, 2863632UL}, {125, 3728688UL}, {125, 3728688UL},
};

}  // namespace

uint8_t identify_cpu() {
    // The 8086 family pushes the already decremented stack pointer; of those,
    // the 80186 masks a shift count to five bits and the 8086 does not.
    if (probe_push_sp_decrements() != 0) return static_cast<uint8_t>(probe_shift_left_by_32());
    if (probe_gdtr_sixth_byte() == kGdtrSixthByteOn286) return Cpu286;
    return probe_alignment_flag_sticks() != 0 ? Cpu486 : Cpu386;
}

uint16_t time_division_passes(DivisionForm::Value form, uint8_t passes) {
    outb_paced(kSystemControlPort, static_cast<uint8_t>(inb_paced(kSystemControlPort) &
                                                        ~(kTimer2GateBit | kSpeakerDataBit)));
    outb_paced(kPitCommandPort, kPitChannel2RateGenerator);
    outb_paced(kPitChannel2Port, 0);  // initial count 0, that is 65536
    outb_paced(kPitChannel2Port, 0);
    // The gate-opening write starts the count; the passes follow at once.
    const uint8_t gate_closed = inb(kSystemControlPort);
    interrupts_off();
    outb(kSystemControlPort, static_cast<uint8_t>(gate_closed | kTimer2GateBit));
    run_division_passes(passes, form == DivisionForm::Full ? 1 : 0);
    outb_paced(kSystemControlPort, gate_closed);
    interrupts_on();
    const uint8_t low = inb_paced(kPitChannel2Port);
    const uint8_t high = inb_paced(kPitChannel2Port);
    const uint16_t remaining = make_word(high, low);
    outb_paced(kSystemControlPort,
               static_cast<uint8_t>(inb_paced(kSystemControlPort) & ~kSpeakerDataBit));
    return static_cast<uint16_t>(0 - remaining);
}

// A difference of 0 would divide by zero, and a very small one comes from a
// processor too fast for the method; both record the fastest figure the
// texts can show rather than a wrapped number, as does any speed of more
// than four digits. Every other speed is kept as measured, 256 MHz and more
// included. (A slow clock that lets the 16-bit count wrap still gives a
// wrong figure: a processor of these classes is not that slow.)
uint16_t mhz_from_tick_difference(uint8_t cpu_type, uint16_t difference) {
    if (difference == 0) return kFastestShownMhz;
    const uint32_t tenths = kSpeedTable[cpu_type].speed_constant / difference;
    const uint32_t mhz = (tenths + 5) / 10;
    if (mhz > kFastestShownMhz) return kFastestShownMhz;
    return static_cast<uint16_t>(mhz);
}

CpuSpeed measure_cpu_speed() {
    CpuSpeed speed;
    speed.cpu_type = identify_cpu();
    const uint8_t passes = kSpeedTable[speed.cpu_type].passes;
    const uint16_t full = time_division_passes(DivisionForm::Full, passes);
    const uint16_t short_form = time_division_passes(DivisionForm::Short, passes);
    const uint16_t difference = static_cast<uint16_t>(full - short_form);
    speed.mhz = mhz_from_tick_difference(speed.cpu_type, difference);
    return speed;
}
