// A fresh simulated PC attached to the PC services, with the console
// started on it as the program's start-up does (keyboard, video state).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_state.h"
#include "platform/sim_pc.h"
#include "sim/firmware/firmware.h"
#include "sim/machine.h"
#include "sim/simulated_pc.h"

namespace console_test {

// The BIOS tick: 65536 periods of the timer's input clock.
constexpr uint64_t kTickPs = 65536ULL * sim::kPicosecondsPerSecond / sim::kPitInputHz;

struct Cell {
    uint8_t character = 0;
    uint8_t attribute = 0;
};

// Collects every port access while attached.
class PortLog final : public sim::PortTracer {
public:
    struct Access {
        uint64_t time_ps = 0;
        bool is_output = false;
        uint16_t port = 0;
        uint8_t value = 0;
        bool interrupts_enabled = true;
    };
    explicit PortLog(sim::Machine& machine) : machine_(&machine) { machine.set_port_tracer(this); }
    ~PortLog() override { machine_->set_port_tracer(nullptr); }
    void on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) override {
        accesses.push_back({time_ps, is_output, port, value, machine_->interrupt_flag().enabled()});
    }
    std::vector<Access> on_port(uint16_t port) const {
        std::vector<Access> picked;
        for (const Access& access : accesses) {
            if (access.port == port) picked.push_back(access);
        }
        return picked;
    }
    std::vector<Access> accesses;

private:
    sim::Machine* machine_;
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { start(sim::MachineConfig{}); }

    void TearDown() override {
        sim_pc::attach_machine(nullptr);
        panel_save = nullptr;
        message_save = nullptr;
        black_and_white = 0;
    }

    // A new machine for the description, the console started on it.
    void start(const sim::MachineConfig& config) {
        sim_pc::attach_machine(nullptr);
        pc_ = std::make_unique<sim::SimulatedPc>(config);
        sim_pc::attach_machine(pc_.get());
        black_and_white = 0;
        panel_save = panel_buffer_;
        message_save = message_buffer_;
        init_keyboard();
        capture_video_state();
    }

    sim::Machine& machine() { return pc_->machine; }

    uint8_t* cell_bytes(uint8_t row, uint8_t column) {
        return pc_->machine.memory() +
               sim::Machine::linear_address(video_state.video_segment, cell_offset(row, column));
    }

    // Reads video memory directly: no bus time, no retrace.
    Cell cell(uint8_t row, uint8_t column) {
        const uint8_t* bytes = cell_bytes(row, column);
        return Cell{bytes[0], bytes[1]};
    }

    std::string characters(uint8_t row, uint8_t column, uint8_t count) {
        std::string text;
        for (uint8_t i = 0; i < count; ++i) {
            text.push_back(
                static_cast<char>(cell(row, static_cast<uint8_t>(column + i)).character));
        }
        return text;
    }

    // Every cell of the 80 x 25 screen given a character and attribute of
    // its own, so that a misplaced or lost cell shows.
    void fill_with_pattern() {
        for (uint8_t row = 0; row < 25; ++row) {
            for (uint8_t column = 0; column < 80; ++column) {
                uint8_t* bytes = cell_bytes(row, column);
                bytes[0] = static_cast<uint8_t>('A' + (row + column) % 26);
                bytes[1] = static_cast<uint8_t>((row * 7 + column) | 0x01);
            }
        }
    }

    std::vector<uint8_t> screen() {
        const uint8_t* start = cell_bytes(0, 0);
        return std::vector<uint8_t>(start, start + 25 * 80 * 2);
    }

    uint16_t bios_cursor(uint8_t page) {
        const uint8_t* bda = pc_->machine.memory() + (sim::kBdaSegment << 4);
        const uint16_t at = static_cast<uint16_t>(sim::kBdaCursorPositions + 2 * page);
        return static_cast<uint16_t>(bda[at] | (bda[at + 1] << 8));  // row high, column low
    }

    uint8_t panel_buffer_[kSaveBufferBytes]{};
    uint8_t message_buffer_[kSaveBufferBytes]{};

private:
    std::unique_ptr<sim::SimulatedPc> pc_;
};

inline sim::MachineConfig machine_with(sim::VideoKind video,
                                       sim::KeyboardKind keyboard = sim::KeyboardKind::Enhanced) {
    sim::MachineConfig config;
    config.pc.video = video;
    config.pc.keyboard = keyboard;
    return config;
}

}  // namespace console_test

namespace console_test {

// Walks the display-status reads of a log and checks that they form, cell
// by cell, the synchronised access: reads with interrupts enabled until one
// shows bit 0 clear, then reads with interrupts disabled until one shows bit
// 0 set. Returns the number of cells so guarded; a read out of that pattern
// fails the test.
inline int synchronised_cells(const PortLog& log, uint16_t status_port) {
    int cells = 0;
    bool waiting_for_retrace = false;  // false: phase 1, waiting for bit 0 = 0
    for (const PortLog::Access& access : log.on_port(status_port)) {
        EXPECT_FALSE(access.is_output);
        const bool retrace = (access.value & 0x01) != 0;
        if (!waiting_for_retrace) {
            EXPECT_TRUE(access.interrupts_enabled) << "phase 1 read with interrupts off";
            if (!retrace) waiting_for_retrace = true;
        } else {
            EXPECT_FALSE(access.interrupts_enabled) << "retrace wait with interrupts on";
            if (retrace) {
                ++cells;
                waiting_for_retrace = false;
            }
        }
    }
    EXPECT_FALSE(waiting_for_retrace) << "a retrace wait that never ended";
    return cells;
}

}  // namespace console_test
