#include "sim/interrupt_table.h"

#include <algorithm>

namespace sim {

void InterruptTable::hook(uint8_t number, InterruptHook* hook) {
    if (hook == nullptr) return;
    if (hooks_[number].empty()) hooked_.push_back(number);
    hooks_[number].push_back(hook);
}

void InterruptTable::unhook(uint8_t number, InterruptHook* hook) {
    std::vector<InterruptHook*>& chain = hooks_[number];
    const bool was_hooked = !chain.empty();
    chain.erase(std::remove(chain.begin(), chain.end(), hook), chain.end());
    if (was_hooked && chain.empty()) {
        hooked_.erase(std::remove(hooked_.begin(), hooked_.end(), number), hooked_.end());
    }
}

}  // namespace sim
