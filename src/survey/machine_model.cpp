/*
 * Asks the BIOS for its configuration table and turns the model and submodel bytes into a row of
 * model_table. identify_model stores the row in machine_info, where is_ps2 reads it, so it must
 * run before is_ps2 is asked.
 */
#include "survey/machine_model.h"

#include "platform/pc.h"
#include "platform/pc_constants.h"
#include "survey/machine_info.h"

namespace {
const uint8_t kAnySubmodel = 0xFF;
const uint8_t kLastRowModel = 0x00;
const uint16_t kTableModelOffset = 2;
const uint16_t kTableSubmodelOffset = 3;
// These two are row numbers of model_table; moving its rows means changing them and
// kUnknownModelRow too.
const uint16_t kFirstPs2Row = 9;
const uint16_t kLastPs2Row = 12;
}  // namespace

// The first match wins, so the FCh rows with a submodel must stay above the FCh row that takes
// any.
const ModelRow model_table[kModelRowCount] = {
    {0xFF, 0xFF, "PC"},        {0xFE, 0xFF, "PC/XT"},          {0xFB, 0xFF, "PC/XT"},
    {0xFD, 0xFF, "PCjr"},      {0xFC, 0x00, "PC/AT"},          {0xFC, 0x01, "PC/AT"},
    {0xFC, 0x02, "PC/XT-286"}, {0xF9, 0xFF, "PC Convertible"}, {0xFC, 0x0B, "IBM PS/1"},
    {0xFC, 0x04, "IBM PS/2"},  {0xFC, 0x05, "IBM PS/2"},       {0xFC, 0x09, "IBM PS/2"},
    {0xF8, 0xFF, "IBM PS/2"},  {0xFC, 0xFF, "PC/AT"},          {0x00, 0xFF, "Unknown"},
};

// FCh with 04h gives row 9, while FCh with an unlisted submodel falls through to row 13.
uint16_t find_model_row(uint8_t model, uint8_t submodel) {
    for (uint16_t row = 0; row < kModelRowCount; ++row) {
        const ModelRow& entry = model_table[row];
        if (entry.model == kLastRowModel) return row;
        if (entry.model == model && (entry.submodel == kAnySubmodel || entry.submodel == submodel))
            return row;
    }
    return kUnknownModelRow;
}

// A BIOS without the configuration-table service (carry set) gives no model
// bytes to search with; such a machine is recorded as "Unknown".
void identify_model() {
    Regs regs;
    regs.ax = make_word(kGetConfigurationTable, 0);
    call_interrupt(kBiosSystemServices, regs);
    if (regs.carry != 0) {
        machine_info.model_index = kUnknownModelRow;
        return;
    }
    // With carry clear, ES:BX points at the table.
    const uint8_t model = peek_byte(regs.es, static_cast<uint16_t>(regs.bx + kTableModelOffset));
    const uint8_t submodel =
        peek_byte(regs.es, static_cast<uint16_t>(regs.bx + kTableSubmodelOffset));
    machine_info.model_index = find_model_row(model, submodel);
}

bool is_ps2() {
    return machine_info.model_index >= kFirstPs2Row && machine_info.model_index <= kLastPs2Row;
}
