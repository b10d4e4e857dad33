#include "survey/port_census.h"

#include "platform/paced_io.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"
#include "survey/emulator_callback.h"
#include "survey/machine_info.h"
#include "survey/machine_model.h"
#include "survey/ps2_system_board.h"

LptPort lpt_ports[kLptPositions];
uint8_t lpt_port_count = 0;

const char* const port_type_names[5] = {
    "Standard", "Standard - Bi-directional", "Enhanced", "IBM PS/2", "IBM PS/2 Extended",
};

namespace {

const uint8_t kTestPattern = 0x55;
// Direction bit 5 set, STROBE, AUTOFD and SELECTIN (bits 0, 1, 3) set, INIT
// (bit 2) low, interrupt enable off, bits 6 and 7 set.
const uint8_t kControlDataInput = 0xEB;
// Direction bit 5 clear, interrupt enable (bit 4) set, bits 0, 1 and 3 set.
const uint8_t kControlDataOutput = 0x1B;

// A BIOS that keeps an extended BIOS data area puts its segment in the last
// word of the table, 40:0Eh, and the area lies in RAM above the memory INT 12h
// reports and below the video memory at A000h. It is not always right at that
// figure: a boot-time program may have lowered INT 12h further while the
// area stayed where it was. Such a word is no port address; writing 00h to
// it would reach whatever decodes its low ten bits on the ISA bus (9FC0h is
// 03C0h, the VGA attribute controller), so it is passed over.
bool holds_extended_bios_data_segment(uint8_t position, uint16_t word) {
    if (position != kBdaEbdaSegmentPosition) return false;
    const uint32_t reported_top =
        static_cast<uint32_t>(machine_info.conventional_kb) * kParagraphsPerKb;
    return word >= reported_top && word < kConventionalMemoryEndSegment;
}

}  // namespace

bool port_reads_back_zero(uint16_t base) {
    interrupts_off();
    const uint8_t kept = inb(base + kParallelDataOffset);
    outb(base + kParallelDataOffset, 0x00);
    if (inb(base + kParallelDataOffset) != 0x00) {
        interrupts_on();
        return false;
    }
    outb(base + kParallelDataOffset, kept);
    interrupts_on();
    return true;
}

bool bios_reports_enhanced_ports() {
    // DOSBox's INT 17h ends the emulator on a function it does not know, and
    // it has no extension to report.
    if (printer_service_is_emulated()) return false;
    Regs regs;
    regs.ax = make_word(kPrinterExtensionCall, 0);
    regs.dx = 0;
    call_interrupt(kBiosPrinterServices, regs);
    return high_byte(regs.ax) == kPrinterExtensionPresent;
}

bool port_is_bidirectional(uint16_t base) {
    interrupts_off();
    outb_paced(base + kParallelDataOffset, kTestPattern);
    outb_paced(base + kParallelControlOffset, kControlDataInput);
    const uint8_t lines = inb_paced(base + kParallelDataOffset);
    outb_paced(base + kParallelControlOffset, kControlDataOutput);
    interrupts_on();
    // A port that still shows the pattern drives its lines whatever the
    // direction bit says.
    return lines != kTestPattern;
}

uint8_t classify_port(uint16_t base) {
    if (is_ps2()) return ps2_extended_mode_on() != 0 ? PortType::Ps2Extended : PortType::Ps2;
    if (bios_reports_enhanced_ports()) return PortType::Enhanced;
    return port_is_bidirectional(base) ? PortType::StandardBidirectional : PortType::Standard;
}

void take_port_census() {
    lpt_port_count = 0;
    for (uint8_t i = 0; i < kLptPositions; ++i) {
        lpt_ports[i].number = static_cast<uint8_t>(i + 1);
        lpt_ports[i].base = 0;
        lpt_ports[i].type = PortType::Standard;
        const uint16_t word =
            peek_word(kBiosDataSegment, static_cast<uint16_t>(kBdaLptTable + 2 * i));
        if (word == 0 || holds_extended_bios_data_segment(i, word)) continue;
        if (!port_reads_back_zero(word)) continue;
        lpt_ports[i].base = word;
        ++lpt_port_count;
    }
    // Every working port is classified, those behind a hole as well.
    for (uint8_t i = 0; i < kLptPositions; ++i) {
        if (lpt_ports[i].base != 0) lpt_ports[i].type = classify_port(lpt_ports[i].base);
    }
}
