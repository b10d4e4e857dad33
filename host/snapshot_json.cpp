/*
 * Serialises a captured text screen as indented JSON, building each row's glyph string and its
 * matching attribute string in step, so that entry N of both arrays describes screen row N.
 */
#include "host/snapshot_json.h"

#include <nlohmann/json.hpp>

#include "host/cp437.h"
#include "host/utf8.h"

namespace host {

std::string screen_row_text(const ScreenSnapshot& screen, int row) {
    std::string text;
    for (int column = 0; column < kScreenColumns; ++column) {
        // A glyph outside ASCII takes several bytes, so a byte offset in the result is not a
        // column number.
        append_utf8(text, cp437_to_unicode(screen.character_at(row, column)));
    }
    return text;
}

std::string snapshot_json(const ScreenSnapshot& screen) {
    static const char kHex[] = "0123456789ABCDEF";
    // In the order a reader looks: the text, its colours, the cursor.
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    nlohmann::ordered_json attrs = nlohmann::ordered_json::array();
    for (int row = 0; row < kScreenRows; ++row) {
        rows.push_back(screen_row_text(screen, row));
        std::string digits;
        for (int column = 0; column < kScreenColumns; ++column) {
            const uint8_t attribute = screen.attribute_at(row, column);
            // High half first: attribute 1Fh becomes "1F", so column 3 sits at digits 6 and 7 of
            // its row.
            digits += kHex[attribute >> 4];
            digits += kHex[attribute & 0x0F];
        }
        attrs.push_back(digits);
    }
    nlohmann::ordered_json json;
    json["rows"] = std::move(rows);
    json["attrs"] = std::move(attrs);
    json["cursor"] = {screen.cursor_row, screen.cursor_column};
    json["video_mode"] = screen.video_mode;
    return json.dump(2) + "\n";
}

}  // namespace host
