// The processor classes and clocks the timing tests run on: each class at
// its slowest, a middle and its fastest clock of the machines people had.
#pragma once

#include <cstdint>

#include "sim/machine_config.h"

namespace machine_test {

struct TimedMachine {
    sim::CpuClass cpu;
    uint32_t khz;
    uint8_t class_code;  // what the identification reports: 0 = 8088 ... 4 = 486
    uint16_t mhz;        // the speed figure it shows
};

constexpr TimedMachine kTimedMachines[] = {
    {sim::CpuClass::I8088, 4770, 0, 5},    {sim::CpuClass::I8088, 8000, 0, 8},
    {sim::CpuClass::I80188, 8000, 1, 8},   {sim::CpuClass::I80188, 16000, 1, 16},
    {sim::CpuClass::I286, 6000, 2, 6},     {sim::CpuClass::I286, 12000, 2, 12},
    {sim::CpuClass::I286, 20000, 2, 20},   {sim::CpuClass::I386, 16000, 3, 16},
    {sim::CpuClass::I386, 33000, 3, 33},   {sim::CpuClass::I386, 40000, 3, 40},
    {sim::CpuClass::I486, 25000, 4, 25},   {sim::CpuClass::I486, 66000, 4, 66},
    {sim::CpuClass::I486, 100000, 4, 100}, {sim::CpuClass::I486, 300000, 4, 300}};

inline sim::MachineConfig timed_config(const TimedMachine& timed) {
    sim::MachineConfig config;
    config.pc.cpu = timed.cpu;
    config.pc.mhz = static_cast<uint16_t>(timed.khz / 1000);
    config.pc.khz = timed.khz;
    return config;
}

}  // namespace machine_test
