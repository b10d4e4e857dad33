#include "sim/adaptor/ethernet_crc.h"

namespace sim {

namespace {

constexpr uint32_t kCrcPolynomial = 0x04C11DB7u;           // IEEE 802.3
constexpr uint32_t kCrcPolynomialReflected = 0xEDB88320u;  // the same, bit-reversed
constexpr uint32_t kCrcPreset = 0xFFFFFFFFu;
constexpr unsigned kHashShift = 26;  // keeps the top six of 32 bits

}  // namespace

// Bits go on the wire least significant first, so the reflected form of the
// polynomial processes each byte as the transmitter sends it.
void ethernet_fcs(const uint8_t* frame, size_t length, uint8_t fcs_out[kFcsLength]) {
    uint32_t crc = kCrcPreset;
    for (size_t i = 0; i < length; ++i) {
        crc ^= frame[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ kCrcPolynomialReflected : crc >> 1;
        }
    }
    crc = ~crc;
    for (size_t i = 0; i < kFcsLength; ++i) fcs_out[i] = static_cast<uint8_t>(crc >> (8 * i));
}

// The address filter runs the CRC register in the unreflected direction over
// the destination bits in wire order and indexes MAR with its top six bits.
uint8_t multicast_hash_index(const uint8_t address[6]) {
    uint32_t crc = kCrcPreset;
    for (int i = 0; i < 6; ++i) {
        uint8_t byte = address[i];
        for (int bit = 0; bit < 8; ++bit) {
            const bool feedback = ((crc >> 31) ^ (byte & 1u)) != 0;
            crc <<= 1;
            if (feedback) crc ^= kCrcPolynomial;
            byte >>= 1;
        }
    }
    return static_cast<uint8_t>(crc >> kHashShift);
}

}  // namespace sim
