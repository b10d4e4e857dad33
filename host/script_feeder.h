// The keyboard of a headless run: types the key script into the simulated
// PC, one key each time the system looks for a key with an empty buffer,
// and takes the snapshots, waits and plug changes in between.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/key_script.h"
#include "host/snapshot_writer.h"
#include "sim/simulated_pc.h"

namespace host {

class ScriptFeeder final : public sim::KeyFeeder, public sim::TimeObserver {
public:
    ScriptFeeder(const KeyScript& script, sim::SimulatedPc& pc, SnapshotWriter& snapshots)
        : script_(script), pc_(pc), snapshots_(snapshots) {}

    // Throws ScriptExhausted when the system looks for a key after the last
    // step; SnapshotWriteFailed when a snapshot cannot be written.
    void on_key_poll(sim::Machine& machine, bool blocking) override;
    // Checks for a stop signal now and then while the system computes.
    void on_time(sim::Machine& machine) override;

private:
    const KeyScript& script_;
    sim::SimulatedPc& pc_;
    SnapshotWriter& snapshots_;
    size_t next_step_ = 0;
    bool waiting_ = false;
    uint32_t wait_start_tick_ = 0;
    uint32_t wait_ticks_ = 0;
};

}  // namespace host
