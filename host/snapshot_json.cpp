#include "host/snapshot_json.h"

#include "host/cp437.h"

namespace host {
namespace {

void append_json_string(std::string& out, const std::string& utf8) {
    out += '"';
    for (char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string screen_row_text(const ScreenSnapshot& screen, int row) {
    std::string text;
    for (int column = 0; column < kScreenColumns; ++column) {
        append_utf8(text, cp437_to_unicode(screen.character_at(row, column)));
    }
    return text;
}

std::string snapshot_json(const ScreenSnapshot& screen) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "{\"rows\": [\n";
    for (int row = 0; row < kScreenRows; ++row) {
        out += "  ";
        append_json_string(out, screen_row_text(screen, row));
        out += row + 1 < kScreenRows ? ",\n" : "\n";
    }
    out += "], \"attrs\": [\n";
    for (int row = 0; row < kScreenRows; ++row) {
        out += "  \"";
        for (int column = 0; column < kScreenColumns; ++column) {
            const uint8_t attribute = screen.attribute_at(row, column);
            out += kHex[attribute >> 4];
            out += kHex[attribute & 0x0F];
        }
        out += row + 1 < kScreenRows ? "\",\n" : "\"\n";
    }
    out += "], \"cursor\": [" + std::to_string(screen.cursor_row) + ", " +
           std::to_string(screen.cursor_column) +
           "], \"video_mode\": " + std::to_string(screen.video_mode) + "}\n";
    return out;
}

}  // namespace host
