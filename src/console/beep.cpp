// The short beep: one timer tick of a square wave from timer channel 2.
#include "console/console.h"
#include "console/console_hardware.h"
#include "platform/pc.h"

namespace {

// Each write to the speaker gate and the timer is followed by a short jump,
// the I/O recovery pause the PC bus needs between back-to-back accesses.
void write_paced(uint16_t port, uint8_t value) {
    outb(port, value);
    minimal_pause();
}

void speaker_off() {
    const uint8_t control = inb(kSystemControlPort);
    write_paced(kSystemControlPort, static_cast<uint8_t>(control & ~kSpeakerGateBits));
}

}  // namespace

void beep() {
    // About 1214 Hz from the timer's input clock.
    const uint16_t divisor = static_cast<uint16_t>(kPitInputClock / kBeepFrequencyHz);
    speaker_off();
    write_paced(kPitCommandPort, kPitChannel2SquareWave);
    write_paced(kPitChannel2Port, low_byte(divisor));
    write_paced(kPitChannel2Port, high_byte(divisor));
    // Start on a tick boundary so the tone lasts one whole tick.
    wait_ticks(1);
    // Both gate bits are clear here, so inverting them opens the gate and
    // connects the timer to the speaker.
    const uint8_t control = inb(kSystemControlPort);
    write_paced(kSystemControlPort, static_cast<uint8_t>(control ^ kSpeakerGateBits));
    wait_ticks(1);
    speaker_off();
}
