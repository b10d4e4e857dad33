// A peripheral for the port tests: it drives status lines and data-line
// pulls the test sets, and records everything the port tells it.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/parallel/parallel_peripheral.h"

namespace sim_test {

struct FakePeripheral : sim::ParallelPeripheral {
    void data_latch_written(uint8_t value) override { data_writes.push_back(value); }
    void control_written(uint8_t value) override { control_writes.push_back(value); }
    uint8_t status_lines() override {
        ++status_asks;
        return lines;
    }
    uint8_t data_lines_pulled() override { return pull; }
    void connected(uint8_t data_latch, uint8_t control) override {
        ++connects;
        connected_data = data_latch;
        connected_control = control;
    }
    void disconnected() override { ++disconnects; }

    uint8_t lines = 0xF8;  // every status line high
    uint8_t pull = 0xFF;   // no data line pulled
    std::vector<uint8_t> data_writes;
    std::vector<uint8_t> control_writes;
    int status_asks = 0;
    int connects = 0;
    int disconnects = 0;
    uint8_t connected_data = 0;
    uint8_t connected_control = 0;
};

}  // namespace sim_test
