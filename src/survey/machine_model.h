// The machine model from the BIOS system configuration table.
#pragma once

#include <stdint.h>

const uint8_t kModelRowCount = 15;
const uint16_t kUnknownModelRow = 14;

struct ModelRow {
    uint8_t model;
    uint8_t submodel;  // FFh matches any submodel
    const char* name;
};

extern const ModelRow model_table[kModelRowCount];

// The row of model_table for a model and submodel byte.
uint16_t find_model_row(uint8_t model, uint8_t submodel);
void identify_model();
bool is_ps2();
