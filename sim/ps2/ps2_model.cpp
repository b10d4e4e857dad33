/*
 * Recognises a PS/2 by its model bytes: F8h suffices alone, while FCh, shared with the AT, needs a
 * listed submodel.
 */
#include "sim/ps2/ps2_registers.h"

namespace sim {

bool is_ps2_model(uint8_t model_byte, uint8_t submodel_byte) {
    if (model_byte == kPs2Model80) return true;
    if (model_byte != kPs2ModelAt) return false;
    return submodel_byte == kPs2SubmodelModel50 || submodel_byte == kPs2SubmodelModel80 ||
           submodel_byte == kPs2SubmodelModel30;
}

}  // namespace sim
