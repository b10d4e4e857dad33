// The Adaptor Data panel: the EEPROM record and the controller's physical
// address, or the door to the EEPROM Correction dialog when the record has
// failed its check.
#include "console/console.h"
#include "console/console_state.h"
#include "console/scan_codes.h"
#include "console/templates.h"
#include "console/text.h"
#include "eeprom/adaptor_record.h"
#include "eeprom/record_texts.h"
#include "link/adaptor_link.h"
#include "panels/eeprom_correction.h"
#include "panels/menu_panels.h"
#include "panels/panel.h"
#include "panels/panel_labels.h"

namespace {

const uint8_t kCorruptedColumn = 23;
// The captions end in column 38, one short of the usual, leaving column 39
// blank before the ":".
const uint8_t kCaptionLastColumn = 38;

enum DataRow BYTE_ENUM {
    RowUserName = 8,
    RowCompanyName,
    RowManufactureDate,
    RowModelNumber,
    RowSerialNumber,
    RowEthernetAddress,
    RowPhysicalAddress,
};

void put_value(uint8_t row) {
    put_text(kValueColour, row, kValueColumn, text_scratch);
}

void draw_record() {
    open_panel();
    const char* title = panel_labels[kLabelAdaptorDataTitle];
    put_text(kTitleColour, kPanelTitleRow, static_cast<uint8_t>(40 - text_length(title) / 2),
             title);
    draw_caption_group(kLabelAdaptorDataTitle, kCaptionLastColumn);

    format_user_name(record_image, text_scratch);
    put_value(RowUserName);
    format_company_name(record_image, text_scratch);
    put_value(RowCompanyName);
    format_manufacture_date(record_image, text_scratch);
    put_value(RowManufactureDate);
    format_model_number(record_image, text_scratch);
    put_value(RowModelNumber);
    format_serial_number(record_image, text_scratch);
    put_value(RowSerialNumber);
    format_hex_address(record_image.ethernet_address, text_scratch);
    put_value(RowEthernetAddress);
    format_hex_address(adaptor_link.controller_address, text_scratch);
    put_value(RowPhysicalAddress);
}

}  // namespace

uint8_t show_adaptor_data_panel() {
    const uint16_t kept = get_cursor();
    if (adaptor_link.unit_base == 0) {
        alert(kAlertColumn, NoAdaptor);
        restore_cursor(kept);
        return kDataPanelRecordKept;
    }
    uint8_t decoded = kDataPanelRecordKept;
    if (record_valid == 0) {
        const uint8_t answer = alert(kCorruptedColumn, EepromCorrupted);
        restore_cursor(kept);
        if (answer != kEnterCharacter) return kDataPanelRecordKept;
        // Saved once: the dialog and then the data panel draw in the same
        // area, which is restored once at the end.
        save_panel_area();
        if (run_eeprom_correction() == CorrectionResult::Aborted) {
            restore_panel_area();
            restore_cursor(kept);
            return kDataPanelRecordKept;
        }
        decoded = decode_record();
    } else {
        save_panel_area();
    }
    draw_record();
    panel_cursor = kept;
    end_panel();
    return decoded;
}
