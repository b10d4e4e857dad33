// The short beep: one timer tick of a square wave from timer channel 2.
#include "console/console.h"
#include "platform/paced_io.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

namespace {

const uint16_t kBeepFrequencyHz = 1200;
const uint8_t kSpeakerGateBits = kTimer2GateBit | kSpeakerDataBit;

void speaker_off() {
    const uint8_t control = inb(kSystemControlPort);
    outb_paced(kSystemControlPort, static_cast<uint8_t>(control & ~kSpeakerGateBits));
}

}  // namespace

void beep() {
    // About 1214 Hz from the timer's input clock.
    const uint16_t divisor = static_cast<uint16_t>(kPitInputClock / kBeepFrequencyHz);
    speaker_off();
    outb_paced(kPitCommandPort, kPitChannel2SquareWave);
    outb_paced(kPitChannel2Port, low_byte(divisor));
    outb_paced(kPitChannel2Port, high_byte(divisor));
    // Start on a tick boundary so the tone lasts one whole tick.
    wait_ticks(1);
    // Both gate bits are clear here, so inverting them opens the gate and
    // connects the timer to the speaker.
    const uint8_t control = inb(kSystemControlPort);
    outb_paced(kSystemControlPort, static_cast<uint8_t>(control ^ kSpeakerGateBits));
    wait_ticks(1);
    speaker_off();
}
