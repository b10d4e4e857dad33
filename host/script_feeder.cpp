#include "host/script_feeder.h"

#include "host/run_stop.h"
#include "host/screen_snapshot.h"
#include "sim/devices/bios_data_area.h"
#include "sim/firmware/bios_keyboard.h"

namespace host {
namespace {

// Ticks elapsed from `start` to `now` on the BIOS count, which wraps to 0
// at midnight.
uint32_t ticks_since(uint32_t start, uint32_t now) {
    return now >= start ? now - start : now + sim::kTicksPerDay - start;
}

}  // namespace

void ScriptFeeder::on_key_poll(sim::Machine& machine, bool /*blocking*/) {
    check_stop_signal();
    for (;;) {
        if (waiting_) {
            if (ticks_since(wait_start_tick_, machine.tick_count()) < wait_ticks_) {
                // A person waiting: time goes on to the next event.
                machine.skip_to_next_event();
                return;
            }
            waiting_ = false;
        }
        if (next_step_ >= script_.steps.size()) throw ScriptExhausted{};
        const ScriptStep& step = script_.steps[next_step_++];
        switch (step.kind) {
            case ScriptStepKind::Snap:
                snapshots_.write(step.snap_name, capture_screen(machine.memory()));
                break;
            case ScriptStepKind::Wait:
                waiting_ = true;
                wait_start_tick_ = machine.tick_count();
                wait_ticks_ = step.wait_ticks;
                break;
            case ScriptStepKind::Unplug:
                pc_.unplug_adaptor();
                break;
            case ScriptStepKind::Plug:
                pc_.plug_adaptor();
                break;
            case ScriptStepKind::Key:
                sim::type_key(machine, step.key);
                // A key this keyboard does not have stores nothing; go on
                // with the script as a person pressing it would.
                if (!sim::keyboard_buffer_empty(machine)) return;
                break;
        }
    }
}

void ScriptFeeder::on_time(sim::Machine& /*machine*/) {
    check_stop_signal();
}

}  // namespace host
