// The memory functions that the compiler calls for block copies, fills and
// comparisons (structure assignment, zeroed arrays) in a freestanding
// build. The string instructions run with 16-bit addresses, SI, DI and CX,
// through DS and ES, which the start-up code and every interrupt call keep
// equal to the program's one segment; the direction flag is clear.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
    void* to = destination;
    asm volatile("rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    void* to = destination;
    asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return destination;
}

// Overlapping blocks: a move to a higher address copies from the last byte
// down, so that no source byte is overwritten before it is read.
void* memmove(void* destination, const void* source, size_t count) {
    if (count == 0 || destination == source) return destination;
    if (destination < source) return memcpy(destination, source, count);
    void* to = static_cast<uint8_t*>(destination) + count - 1;
    const void* from = static_cast<const uint8_t*>(source) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return destination;
}

int memcmp(const void* first, const void* second, size_t count) {
    const uint8_t* a = static_cast<const uint8_t*>(first);
    const uint8_t* b = static_cast<const uint8_t*>(second);
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

}  // extern "C"
