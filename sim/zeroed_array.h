// A large block that starts as zeroes from calloc, which for blocks this
// large maps fresh pages without writing them: the host faults in only the
// pages the PC touches (a few dozen of the 1 MB's 256 and of the port
// table's 128), not every page at start-up.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace sim {

struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};

template <typename T>
using ZeroedArray = std::unique_ptr<T[], FreeBlock>;

template <typename T>
ZeroedArray<T> zeroed_array(size_t count) {
    void* block = std::calloc(count, sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return ZeroedArray<T>(static_cast<T*>(block));
}

}  // namespace sim
