// The Tarvik pocket Ethernet adaptor TVK4200 as a whole board on the end of
// a parallel-port cable: link logic, DP8390-family controller, buffer RAM,
// mode latch and 93C46 EEPROM, with the faults its description lists.
//
// The board sees pins, not registers: the data lines, STROBE, AUTO FEED,
// INIT and SELECT IN (decoded by LinkDecoder), and drives ERROR, SELECT,
// PAPER END and BUSY (ACK stays high). While the EEPROM function is selected
// BUSY carries the EEPROM's DO; otherwise the four lines hold the half-byte
// last shown. In 8-bit block reads the board drives the data lines too.
//
// Time: the EEPROM's programming cycle and the controller's transmissions
// run on the machine's virtual clock (not owned; it outlives the board),
// and so do scheduled cable pulls.
//
// The cable: the port tells the board when it is mated (connected) and
// pulled (disconnected). Scheduled plug events of the description pull and
// replace the cable on the board's side as well; while pulled, the board
// shows floating lines and takes nothing from the PC. The board keeps its
// power and its state across a pull; only the reset function resets it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/adaptor/adaptor_faults.h"
#include "sim/adaptor/block_transfer.h"
#include "sim/adaptor/buffer_ram.h"
#include "sim/adaptor/dp8390.h"
#include "sim/adaptor/eeprom_93c46.h"
#include "sim/adaptor/link_decoder.h"
#include "sim/adaptor/mode_latch.h"
#include "sim/adaptor/nibble_layout.h"
#include "sim/adaptor/register_link.h"
#include "sim/machine_config.h"
#include "sim/parallel/parallel_peripheral.h"
#include "sim/virtual_clock.h"

namespace sim {

class Adaptor : public ParallelPeripheral {
public:
    Adaptor(const AdaptorConfig& config, const VirtualClock& clock);
    Adaptor(const Adaptor&) = delete;
    Adaptor& operator=(const Adaptor&) = delete;

    // --- The connector (ParallelPeripheral) ---
    void data_latch_written(uint8_t value) override;
    void control_written(uint8_t value) override;
    uint8_t status_lines() override;
    uint8_t data_lines_pulled() override;
    void connected(uint8_t data_latch, uint8_t control) override;
    void disconnected() override;

    // --- The EEPROM, as a programmer in a socket sees it ---
    // Contents as programmed so far; a cycle still running is not in them.
    const EepromWords& eeprom_words();
    // Replaces the contents (an image from an earlier run); the new contents
    // become the reference for eeprom_changed().
    void load_eeprom_words(const EepromWords& words);
    // True when the contents differ from those at power-on (or the last load).
    bool eeprom_changed();

    // The board as the adaptor's DOS driver leaves it when it loads: reset,
    // the controller stopped, the station address read from the EEPROM
    // record (its first three words, high byte first) written into PAR0 to
    // PAR5, then started in page 0. What the driver did over the link is not
    // replayed; only the state it left is set.
    void set_up_as_driver_left_it();

    // True while the cable is mated and not pulled by a scheduled event.
    bool linked() const { return mated_ && !cable_pulled_; }
    // When the board next changes on its own (EEPROM cycle end, transmission
    // end, scheduled cable event); UINT64_MAX when nothing is pending.
    uint64_t next_event_ps() const;

    // --- For tests and tracing ---
    AdaptorType type() const { return type_; }
    const Dp8390& controller() const { return controller_; }
    const BufferRam& ram() const { return ram_; }
    uint8_t mode_byte() const { return mode_.value; }
    uint64_t port_accesses() const { return port_accesses_; }

private:
    // Counts the access and applies the plug events that fell due; inline,
    // since almost every description schedules none.
    void port_access() {
        ++port_accesses_;
        if (plug_events_left_) apply_plug_events();
    }
    void apply_plug_events();
    void set_cable_pulled(bool pulled);
    void board_reset();
    // The EEPROM hangs on two data lines and, through the decoder, on
    // STROBE; inline, since every port write passes the levels on.
    void drive_eeprom_pins() {
        eeprom_.set_pins((data_ & kDataEepromCs) != 0, decoder_.eeprom_clock(),
                         (data_ & kDataEepromDi) != 0);
    }

    const VirtualClock& clock_;
    AdaptorType type_ = AdaptorType::TypeI;
    AdaptorFaults faults_;
    BufferRam ram_;
    Dp8390 controller_;
    Eeprom93c46 eeprom_;
    EepromWords eeprom_reference_{};
    LinkDecoder decoder_;
    ModeLatch mode_;
    uint8_t status_latch_;
    RegisterLink register_link_;
    BlockTransfer block_;

    uint8_t data_ = 0;
    uint8_t control_ = 0;
    bool mated_ = false;
    bool cable_pulled_ = false;
    std::vector<AdaptorPlugEvent> plug_events_;
    size_t next_plug_event_ = 0;
    bool plug_events_left_ = false;  // next_plug_event_ < plug_events_.size()
    uint64_t port_accesses_ = 0;
};

}  // namespace sim
