/*
 * Keeps the BIOS keyboard ring inside simulated memory and converts enhanced key words to their
 * 84-key form. No state lives outside `memory`, so a program that edits the head, tail or bounds
 * there changes what the next call sees. Keys enter at the tail and leave at the head, and both
 * advance through the same wrapping step. Taking a key is a peek followed by a drop.
 */
#include "sim/devices/keyboard_buffer.h"

#include "sim/devices/bios_data_area.h"

namespace sim {

namespace {

constexpr uint32_t kBdaBase = static_cast<uint32_t>(kBdaSegment) << 4;

uint16_t bda_word(const uint8_t* memory, uint16_t offset) {
    return static_cast<uint16_t>(memory[kBdaBase + offset] | (memory[kBdaBase + offset + 1] << 8));
}

void set_bda_word(uint8_t* memory, uint16_t offset, uint16_t value) {
    memory[kBdaBase + offset] = static_cast<uint8_t>(value & 0xFF);
    memory[kBdaBase + offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The slot after `slot`, wrapping from the end offset to the start offset.
uint16_t next_slot(const uint8_t* memory, uint16_t slot) {
    uint16_t start = bda_word(memory, kBdaKeyboardRingStart);
    uint16_t end = bda_word(memory, kBdaKeyboardRingLimit);
    // Bounds are checked on each step because the simulated program can overwrite them.
    if (end <= start || end > 0x100) {
        // A ring the program has scribbled over: fall back to the standard one.
        start = kBdaKeyboardRing;
        end = kBdaKeyboardRingEnd;
    }
    const uint16_t next = static_cast<uint16_t>(slot + 2);
    // The lower test pulls a stray slot back into the ring, including one whose addition
    // overflowed to 0.
    return next >= end || next < start ? start : next;
}

bool slot_valid(uint16_t slot) {
    // A key takes two bytes, so the last slot allowed is FEh, which ends at FFh.
    return slot < 0x100 - 1;
}

}  // namespace

bool keyboard_ring_empty(const uint8_t* memory) {
    return bda_word(memory, kBdaKeyboardHead) == bda_word(memory, kBdaKeyboardTail);
}

bool keyboard_ring_put(uint8_t* memory, uint16_t key) {
    const uint16_t tail = bda_word(memory, kBdaKeyboardTail);
    const uint16_t next = next_slot(memory, tail);
    // One slot stays unused: in the standard ring with head 1Eh and tail 3Ch, next wraps to 1Eh
    // and the key is refused with nothing written.
    if (next == bda_word(memory, kBdaKeyboardHead) || !slot_valid(tail)) return false;
    set_bda_word(memory, tail, key);
    set_bda_word(memory, kBdaKeyboardTail, next);
    return true;
}

bool keyboard_ring_peek(const uint8_t* memory, uint16_t& key) {
    if (keyboard_ring_empty(memory)) return false;
    const uint16_t head = bda_word(memory, kBdaKeyboardHead);
    if (!slot_valid(head)) return false;
    key = bda_word(memory, head);
    return true;
}

void keyboard_ring_drop(uint8_t* memory) {
    if (keyboard_ring_empty(memory)) return;
    // A head outside the bounds returns to the ring start here.
    set_bda_word(memory, kBdaKeyboardHead, next_slot(memory, bda_word(memory, kBdaKeyboardHead)));
}

void keyboard_ring_clear(uint8_t* memory) {
    // Restoring the bounds too undoes any ring the program had moved; equal head and tail make it
    // empty.
    set_bda_word(memory, kBdaKeyboardRingStart, kBdaKeyboardRing);
    set_bda_word(memory, kBdaKeyboardRingLimit, kBdaKeyboardRingEnd);
    set_bda_word(memory, kBdaKeyboardHead, kBdaKeyboardRing);
    set_bda_word(memory, kBdaKeyboardTail, kBdaKeyboardRing);
}

bool standard_key_form(uint16_t enhanced, uint16_t& standard) {
    const uint8_t scan = static_cast<uint8_t>(enhanced >> 8);
    const uint8_t character = static_cast<uint8_t>(enhanced & 0xFF);
    // Tested before the character checks, otherwise 00E0h would lose its character and become
    // 0000h.
    if (scan == 0) {
        // Characters typed as Alt + keypad digits have no scan code.
        standard = enhanced;
        return true;
    }
    // Must precede the range check below, which would reject E0h as above 84h. E00Dh becomes
    // 1C0Dh, and E02Fh becomes 352Fh.
    if (scan == kExtendedPrefix) {
        if (character == kCharEnter || character == kCharCtrlEnter) {
            standard = static_cast<uint16_t>((kScanEnter << 8) | character);
            return true;
        }
        if (character == kCharSlash) {
            standard = static_cast<uint16_t>((kScanSlash << 8) | character);
            return true;
        }
        return false;
    }
    if (scan > kLastStandardScan || scan == kScanF11 || scan == kScanF12) return false;
    if (character == kEnhancedOnlyChar) return false;
    // For example, 48E0h becomes 4800h.
    if (character == kCursorBlockChar) {
        standard = static_cast<uint16_t>(scan << 8);
        return true;
    }
    standard = enhanced;
    return true;
}

}  // namespace sim
