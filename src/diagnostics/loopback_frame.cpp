// The loopback test frame: addressed to and from the station itself, so the
// controller's address filter takes it in when it comes back.
#include "console/text.h"
#include "diagnostics/loopback.h"
#include "platform/pc.h"

// The expected FIFO bytes of loopback_result_differs are those of this
// payload's last bytes.
const char loopback_payload[] =
    "\x12\x34\x56\x78\x12\x34\x56\x78\x12\x34\x56\x78\x12\x34\x56\x78"
    "\x12\x34\x56\x78\x12\x34\x56\x78\x12\x34\x56\x78\x12\x34\x56\x78"
    "\x12\x34\x56\x78\x12\x34\x56\x78\x12\x34\x56\x78\x12\x34\x56\x78\x12\x34";

static_assert(sizeof(loopback_payload) == kLoopbackPayloadBytes + 1,
              "the payload fills the frame after its header");

uint16_t loopback_frame_bytes() {
    return static_cast<uint16_t>(text_length(loopback_payload) + kFrameHeaderBytes);
}

void build_loopback_frame(LoopbackFrame& frame, const uint8_t* destination, const uint8_t* source) {
    for (uint8_t i = 0; i < kEthernetAddressBytes; ++i) {
        frame.destination[i] = destination[i];
        frame.source[i] = source[i];
    }
    const uint16_t payload_length = text_length(loopback_payload);
    const uint16_t frame_length = static_cast<uint16_t>(payload_length + kFrameHeaderBytes);
    frame.length[0] = low_byte(frame_length);
    frame.length[1] = high_byte(frame_length);
    for (uint16_t i = 0; i < payload_length; ++i) {
        frame.payload[i] = static_cast<uint8_t>(loopback_payload[i]);
    }
}
