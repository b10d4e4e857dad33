// The longest a run may go on in virtual time. The machine's clock counts
// picoseconds in 64 bits, which lasts about 213 days; a run is held well
// inside that, so no input the program accepts (a key script's waits, a
// machine file's plug events, a utility kept busy by many keys) can bring
// the clock near its end.
#pragma once

#include <cstdint>

#include "sim/virtual_clock.h"

namespace host {

constexpr uint64_t kMaxRunDays = 30;
constexpr uint64_t kSecondsPerDay = 24 * 60 * 60;
constexpr uint64_t kMaxRunSeconds = kMaxRunDays * kSecondsPerDay;
constexpr uint64_t kMaxRunPs = kMaxRunSeconds * sim::kPicosecondsPerSecond;
constexpr uint64_t kMaxRunUs = kMaxRunPs / sim::kPicosecondsPerMicrosecond;

// Thrown from the headless run's time observer when the run reaches
// kMaxRunPs; ends it with status 2 (its input asked for too long a run).
struct RunTimeUsedUp {};

}  // namespace host
