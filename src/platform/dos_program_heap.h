// The program's heap: the bytes between the end of its zeroed data and the
// reserve kept for its stack, inside the one 64 KB segment that every pointer
// of the system is an offset into. Memory from other DOS blocks would be out
// of the system's reach, so a request that this range cannot hold fails.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Bytes in front of every block: its size and whether it is in use.
const uint16_t kHeapBlockHeaderBytes = 4;

// Makes [start, end) one free block; a range too small for a block header
// leaves the heap empty, so that every request fails.
void heap_setup(uint8_t* start, uint8_t* end);
// A block of at least `bytes` bytes, 4-byte aligned when `start` was, or a
// null pointer when no free stretch is large enough.
void* heap_allocate(uint16_t bytes);
// Gives a block back. A null pointer, or a pointer that heap_allocate did not
// hand out and that is not in use, is left alone.
void heap_release(void* block);
