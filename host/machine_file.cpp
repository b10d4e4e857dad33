/*
 * Turns machine descriptions written in TOML, embedded in the program or read from disk, into a
 * sim::MachineConfig, or into an error that carries a source and a line. The text goes through a
 * prescan, then toml::parse, then a reader that hands each key of a table to the rule listed for
 * it, and last through sim's check of the whole configuration. The built-in default is read first,
 * over a bare record, and each other description is laid over the default's result, so keys left
 * out keep its values. The reader keeps the first error and the line of each table key it reads,
 * which lets a problem found after reading still point into the file.
 */
#include "host/machine_file.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "host/eeprom_image.h"
#include "host/embedded_machines.h"
#include "host/input_file.h"
#include "host/run_time_limit.h"
#include "host/text_compare.h"
#include "host/toml_library.h"
#include "host/toml_prescan.h"
#include "sim/adaptor/adaptor_faults.h"
#include "sim/simulated_pc.h"

namespace host {
namespace {

// The machine names the `model` key knows, with the model and submodel
// bytes the BIOS reports for them (INT 15h AH=C0h).
struct ModelName {
    // Compared as a whole and without regard to case, so "PS/2" does not catch "PS/2 Model 80" and
    // the order of the entries does not matter.
    const char* name;
    uint8_t model_byte;
    uint8_t submodel_byte;
};
// Names may share a pair of bytes: "PS/2" and "PS/2 Model 50" are both FCh and 04h. The bytes
// therefore do not lead back to one name.
constexpr ModelName kModels[] = {
    {"PC", 0xFF, 0x00},
    {"PC/XT", 0xFE, 0x00},
    {"PCjr", 0xFD, 0x00},
    {"PC/AT", 0xFC, 0x01},
    {"PC/XT-286", 0xFC, 0x02},
    {"PC Convertible", 0xF9, 0x00},
    {"PS/1", 0xFC, 0x0B},
    {"PS/2", 0xFC, 0x04},
    {"PS/2 Model 50", 0xFC, 0x04},
    {"PS/2 Model 60", 0xFC, 0x05},
    {"PS/2 Model 30-286", 0xFC, 0x09},
    {"PS/2 Model 80", 0xF8, 0x00},
};

// A word a key may take and the value it stands for.
template <typename Value>
struct Choice {
    const char* word;
    Value value;
};

// The 8086 shares the 8088's class and the 80186 the 80188's. What sets them apart, the bus width,
// is lost in this table, so cpu_key looks at the word itself once more.
const std::vector<Choice<sim::CpuClass>> kCpuChoices = {
    {"8088", sim::CpuClass::I8088},      {"8086", sim::CpuClass::I8088},
    {"80188", sim::CpuClass::I80188},    {"80186", sim::CpuClass::I80188},
    {"286", sim::CpuClass::I286},        {"80286", sim::CpuClass::I286},
    {"386", sim::CpuClass::I386},        {"80386", sim::CpuClass::I386},
    {"486", sim::CpuClass::I486},        {"80486", sim::CpuClass::I486},
    {"pentium", sim::CpuClass::Pentium},
};
const std::vector<Choice<sim::VideoKind>> kVideoChoices = {
    {"colour", sim::VideoKind::Colour},
    {"color", sim::VideoKind::Colour},
    {"mono", sim::VideoKind::Mono},
};
const std::vector<Choice<sim::KeyboardKind>> kKeyboardChoices = {
    {"enhanced", sim::KeyboardKind::Enhanced},
    {"standard", sim::KeyboardKind::Standard},
};
const std::vector<Choice<sim::Ps2PortMode>> kPs2PortModeChoices = {
    {"compatible", sim::Ps2PortMode::Compatible},
    {"extended", sim::Ps2PortMode::Extended},
};
const std::vector<Choice<sim::BiosKind>> kBiosChoices = {
    {"ibm", sim::BiosKind::Ibm},
    {"dosbox", sim::BiosKind::Dosbox},
};
// These words win over a file of the same name: read_eeprom treats the text as a path only when
// none of them matches.
const std::vector<Choice<sim::EepromContents>> kEepromChoices = {
    {"valid", sim::EepromContents::Valid},
    {"blank", sim::EepromContents::Blank},
    {"corrupt", sim::EepromContents::Corrupt},
    {"zero", sim::EepromContents::Zero},
};

constexpr uint16_t kMinYear = 1980;  // the PC clock's and DOS's first year
constexpr uint16_t kMaxYear = 2099;
// Also the highest value adaptor.lpt may take, since that key counts the ports from 1.
constexpr size_t kMaxLptEntries = 4;  // BIOS data area words 08h-0Eh
constexpr int64_t kMaxEbdaKb = 255;   // its size byte at EBDA:0000
// The processor clocks a machine file may give: 1 to 1000 MHz.
constexpr uint32_t kMinClockHz = 1000000;
// Well below 2^32, so a clock that passes the range check fits the uint32_t that read_clock rounds
// it into.
constexpr uint32_t kMaxClockHz = 1000000000;
constexpr uint32_t kHzPerMhz = 1000000;
constexpr uint32_t kHzPerKhz = 1000;
constexpr uint32_t kMaxSerial = 999999;
constexpr int64_t kMaxEepromCycleUs = 100000000;  // 100 s
constexpr int64_t kMaxPlugPortAccesses = int64_t{1} << 53;
constexpr int64_t kLowestLptBase = 0x100;  // below it the I/O bus is the board's

// The separator goes in front of every word but the first, so one word comes out bare and an empty
// list gives an empty text.
std::string join_words(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += ", ";
        text += word;
    }
    return text;
}

// "0x1F" or "31": a number as the range it is checked against writes it.
std::string number_text(int64_t value, bool hex) {
    if (!hex) return std::to_string(value);
    char text[32];
    // The sign is written apart because %llX takes an unsigned value: -5 becomes "-0x05". At least
    // two digits are printed, so 7 becomes "0x07", while 0x1FF keeps its three.
    std::snprintf(text, sizeof text, "%s0x%02llX", value < 0 ? "-" : "",
                  static_cast<unsigned long long>(value < 0 ? -value : value));
    return text;
}

// Declared ahead because the rules' function type names the reader, while the reader's own members
// take lists of rules.
class MachineFileReader;

// One key of a table: its name and how its value goes into the record.
// Each table's keys are listed once, in one such list; the list is also
// what an unknown key's message offers.
template <typename Target>
struct KeyRule {
    const char* name;
    // A plain function pointer, so a rule can be an instance of a function template or a lambda
    // without captures. `what` is the full name of the key, such as "pc.cpu", ready for use in
    // messages. A reader reports a bad value through reader.fail and returns normally.
    void (*read)(MachineFileReader& reader, const toml::node& value, const std::string& what,
                 Target& target);
};

// Keeps the order of the rule list, which is thus the order in which an unknown key's message
// offers the names.
template <typename Target>
std::vector<std::string> key_names(const std::vector<KeyRule<Target>>& rules) {
    std::vector<std::string> names;
    names.reserve(rules.size());
    for (const KeyRule<Target>& rule : rules) names.push_back(rule.name);
    return names;
}

// Holds the state of reading one description. The value readers do not throw on a bad value: they
// call fail, then return nothing or leave the target field as it was. Whoever calls them in a loop
// must test error_ before going on. They are public because the rule functions after the class
// call them.
class MachineFileReader {
public:
    MachineFileReader(std::string source, std::string base_directory)
        : source_(std::move(source)), base_directory_(std::move(base_directory)) {}

    // The file's `description`, once read.
    const std::string& description() const { return description_; }
    // The image file `adaptor.eeprom` names, once read; empty when none.
    const std::string& eeprom_image_path() const { return eeprom_image_path_; }

    // `config` must already hold the values that missing keys are to keep, since only keys found
    // in the file are written. After an error it may be partly overwritten.
    std::optional<InputError> read(const toml::table& root, sim::MachineConfig& config) {
        // A toml::table is walked in the order of its key names, not in the order written, so no
        // branch may rely on another key having been read before it.
        for (auto&& [key, node] : root) {
            const std::string name(key.str());
            if (name == "name") {
                if (const auto text = string_of(node, "name")) config.name = *text;
            } else if (name == "description") {
                // For people reading the file, and for --list-machines.
                if (const auto text = string_of(node, "description")) description_ = *text;
            } else if (name == "pc") {
                // A null table needs no handling here: table_of has recorded the error, and the
                // test at the end of the loop body returns it.
                if (const auto* table = table_of(node, "[pc]")) read_pc(*table, config.pc);
            } else if (name == "lpt") {
                read_lpt(node, config.lpt);
            } else if (name == "adaptor") {
                if (const auto* table = table_of(node, "[adaptor]"))
                    read_table(*table, "[adaptor]", "adaptor.", adaptor_rules(), config.adaptor);
            } else if (name == "network") {
                if (const auto* table = table_of(node, "[network]"))
                    read_table(*table, "[network]", "network.", network_rules(), config.network);
            } else {
                unknown_key(key, "at the top level",
                            {"name", "description", "[pc]", "[[lpt]]", "[adaptor]", "[network]"});
            }
            // Stops at the first bad key, so the keys after it are not read.
            if (error_) return error_;
        }
        return error_;
    }

    // The line a problem of the whole description (one sim finds once every
    // table is read) belongs on: that of the first key the problem names,
    // of the lpt entry it names, or of the key that placed the part it names.
    int line_of_problem(const std::string& problem) const {
        size_t best_position = std::string::npos;
        size_t best_length = 0;
        int best_line = 0;
        // The first named, and of two named at one place the longer name
        // ("lpt.1.base" before "lpt.1").
        const auto consider = [&](size_t position, const std::string& key) {
            // Keys that the file did not give have no line here, even when the problem names them:
            // their values came from the defaults. They are passed over in favour of a key the
            // reader of the message can find in the file.
            const auto line = key_lines_.find(key);
            if (position == std::string::npos || line == key_lines_.end()) return;
            // If a problem begins with "pc.video_mode" and the file gives both pc.video and
            // pc.video_mode, both match at position 0. The lengths 8 and 13 then decide for
            // pc.video_mode.
            if (best_position == std::string::npos || position < best_position ||
                (position == best_position && key.size() > best_length)) {
                best_position = position;
                best_length = key.size();
                best_line = line->second;
            }
        };
        for (const auto& [key, line] : key_lines_) consider(problem.find(key), key);
        // The parts the problems name in words, and the keys that set them.
        const struct {
            // Must match the wording of sim's messages exactly, since it is searched for as plain
            // text.
            const char* words;
            const char* keys[2];
        } kParts[] = {
            {"the adaptor", {"adaptor.lpt", "adaptor.present"}},
            {"the packet driver", {"network.packet_driver_vector", "network.packet_driver"}},
            {"VINES", {"network.banyan_vector", "network.banyan_vines"}},
            {"the other program", {"network.other_vector", "network.other_multiplex"}},
            {"DECnet", {"network.decnet", nullptr}},
            {"the LSL", {"network.lsl_multiplex", "network.odi_lsl"}},
        };
        for (const auto& part : kParts) {
            // The keys stand in order of preference, and the first one the file gives is taken. An
            // adaptor problem points at adaptor.lpt if that is written, and otherwise at
            // adaptor.present.
            for (const char* key : part.keys) {
                if (key != nullptr && key_lines_.count(key) != 0) {
                    consider(problem.find(part.words), key);
                    break;
                }
            }
        }
        const std::string entry = "lpt entry ";
        for (size_t at = problem.find(entry); at != std::string::npos;
             at = problem.find(entry, at + 1)) {
            // Takes the one character after the words: "lpt entry 2" looks up "lpt.2", the name
            // read_lpt noted for the second entry. One digit is enough because read_lpt refuses
            // more than four entries. If the text ends there, the name is "lpt." alone, which has
            // no line.
            consider(at, "lpt." + problem.substr(at + entry.size(), 1));
        }
        return best_line;
    }

    // --- How values are read; the key rules call these. ---

    static int line_of(const toml::node& node) {
        return static_cast<int>(node.source().begin.line);
    }

    bool failed() const { return error_.has_value(); }

    // Keeps the first problem and drops later ones, so a failure that merely follows from an
    // earlier one cannot hide its cause. Callers may therefore call it without testing for an
    // earlier error.
    void fail(int line, const std::string& problem) {
        if (!error_) error_ = InputError{source_, line, problem};
    }

    // The pointer leads into the parsed document and is valid only as long as that document lives.
    // Null means that an error has been recorded.
    const toml::table* table_of(const toml::node& node, const std::string& what) {
        const toml::table* table = node.as_table();
        if (!table) fail(line_of(node), what + " must be a table");
        return table;
    }

    // An empty result means that an error has been recorded, so callers just return.
    std::optional<std::string> string_of(const toml::node& node, const std::string& what) {
        if (const auto* text = node.as_string()) return text->get();
        fail(line_of(node), what + " must be a quoted text");
        return std::nullopt;
    }

    template <typename Field>
    void flag_into(const toml::node& node, const std::string& what, Field& field) {
        // There is no conversion: a 0 or 1 is an integer node, gives null here and is refused.
        if (const auto* flag = node.as_boolean()) {
            field = flag->get();
            return;
        }
        fail(line_of(node), what + " must be true or false");
    }

    // Both bounds are allowed values. `hex` affects the message alone: 0x1FF for a byte is
    // answered with "must be 0x00 to 0xFF, not 0x1FF", however the file wrote it.
    std::optional<int64_t> integer_in(const toml::node& node, const std::string& what, int64_t low,
                                      int64_t high, bool hex = false) {
        // A number with a fraction part is another kind of node, so 64.0 is refused where 64 is
        // accepted.
        const auto* number = node.as_integer();
        if (!number) {
            fail(line_of(node), what + " must be a whole number");
            return std::nullopt;
        }
        const int64_t value = number->get();
        if (value < low || value > high) {
            fail(line_of(node), what + " must be " + number_text(low, hex) + " to " +
                                    number_text(high, hex) + ", not " + number_text(value, hex));
            return std::nullopt;
        }
        return value;
    }

    template <typename Field>
    void integer_into(const toml::node& node, const std::string& what, int64_t low, int64_t high,
                      Field& field, bool hex = false) {
        // The cast checks nothing, so the caller must choose bounds that fit Field. On an error
        // the field keeps its value.
        if (const auto value = integer_in(node, what, low, high, hex))
            field = static_cast<Field>(*value);
    }

    // A number that may only take the values listed ("8 or 32").
    template <typename Field>
    void integer_of(const toml::node& node, const std::string& what,
                    const std::vector<int64_t>& allowed, Field& field) {
        // `allowed` must hold at least one value, because the message takes its last word from the
        // end of the list.
        const auto* number = node.as_integer();
        if (!number) {
            fail(line_of(node), what + " must be a whole number");
            return;
        }
        std::vector<std::string> words;
        for (const int64_t value : allowed) {
            if (number->get() == value) {
                field = static_cast<Field>(value);
                return;
            }
            words.push_back(std::to_string(value));
        }
        // The last value is set apart for the "or": 25, 28 and 50 become "25, 28 or 50", and 8 and
        // 32 become "8 or 32".
        const std::string last = words.back();
        words.pop_back();
        fail(line_of(node), what + " must be " + join_words(words) + " or " + last + ", not " +
                                std::to_string(number->get()));
    }

    template <typename Value>
    std::optional<Value> choice_of(const toml::node& node, const std::string& what,
                                   const std::vector<Choice<Value>>& choices) {
        const auto text = string_of(node, what);
        if (!text) return std::nullopt;
        return choice_in(*text, node, what, choices, true);
    }

    // The choice `text` names, case aside; with `complain`, an error
    // listing the choices when it names none.
    template <typename Value>
    std::optional<Value> choice_in(const std::string& text, const toml::node& node,
                                   const std::string& what,
                                   const std::vector<Choice<Value>>& choices, bool complain) {
        // Collected along the way for the message. The list is complete exactly when it is needed,
        // that is when no choice matched.
        std::vector<std::string> words;
        for (const Choice<Value>& choice : choices) {
            if (same_text_ignoring_case(text, choice.word)) return choice.value;
            words.push_back(std::string("\"") + choice.word + "\"");
        }
        // Without `complain` an empty result leaves no error behind, so the caller may try another
        // meaning of the text, as read_eeprom does with file names.
        if (complain) {
            fail(line_of(node),
                 what + " must be one of " + join_words(words) + ", not \"" + excerpt(text) + "\"");
        }
        return std::nullopt;
    }

    template <typename Field, typename Value>
    void choice_into(const toml::node& node, const std::string& what,
                     const std::vector<Choice<Value>>& choices, Field& field) {
        if (const auto value = choice_of(node, what, choices)) field = *value;
    }

    // A calendar date, or a date and time, as TOML writes them.
    std::optional<sim::CalendarTime> time_of(const toml::node& node, const std::string& what,
                                             bool with_time) {
        // Both start at zero, so a bare date gives 00:00:00. Either form is accepted whatever
        // `with_time` says; it selects only the wording of the error.
        toml::date date{};
        toml::time time{};
        if (const auto* date_time = node.as_date_time()) {
            // sim::CalendarTime is filled with local fields and gets no zone, so an offset would
            // have to be dropped without a word. It is refused instead.
            if (date_time->get().offset) {
                fail(line_of(node), what + " is the PC's local time: leave out the time zone");
                return std::nullopt;
            }
            date = date_time->get().date;
            time = date_time->get().time;
        } else if (const auto* date_only = node.as_date()) {
            date = date_only->get();
        } else {
            fail(line_of(node), what + (with_time ? " must be a date and time such as "
                                                    "1993-12-21T10:00:00"
                                                  : " must be a date such as 1993-12-21"));
            return std::nullopt;
        }
        if (date.year < kMinYear || date.year > kMaxYear) {
            fail(line_of(node), what + " must lie in the years " + std::to_string(kMinYear) +
                                    " to " + std::to_string(kMaxYear));
            return std::nullopt;
        }
        sim::CalendarTime result;
        result.year = date.year;
        result.month = date.month;
        result.day = date.day;
        result.hour = time.hour;
        result.minute = time.minute;
        // Fractions of a second are not carried over: 10:00:00.9 becomes 10:00:00.
        result.second = time.second;
        return result;
    }

    // Sets both bytes from one name: "ps/1" gives FCh and 0Bh. With an unknown name neither byte
    // changes. That the byte keys are not given as well is checked in read_pc, once the table is
    // complete.
    void read_model(const toml::node& node, sim::PcConfig& pc) {
        const auto text = string_of(node, "pc.model");
        if (!text) return;
        std::vector<std::string> names;
        for (const ModelName& model : kModels) {
            if (same_text_ignoring_case(*text, model.name)) {
                pc.model_byte = model.model_byte;
                pc.submodel_byte = model.submodel_byte;
                return;
            }
            names.push_back(std::string("\"") + model.name + "\"");
        }
        fail(line_of(node), "pc.model must be one of " + join_words(names) +
                                " (or give model_byte and submodel_byte), not \"" + excerpt(*text) +
                                "\"");
    }

    // The modes of the VGA BIOS a colour display can be left in.
    void read_video_mode(const toml::node& node, sim::PcConfig& pc) {
        // The outer limits come first, then the gap inside them: 7 to 0x0C are refused, while 6
        // and 0x0D pass. Whether the mode suits the display and the row count is left to read_pc,
        // since those keys may not have been read yet.
        const auto mode = integer_in(node, "pc.video_mode", 0, 0x13, true);
        if (!mode) return;
        if (*mode == 7 || (*mode > 6 && *mode < 0x0D)) {
            fail(line_of(node),
                 "pc.video_mode must be 0 to 6 or 0x0D to 0x13 (a colour display), not " +
                     number_text(*mode, true));
            return;
        }
        pc.video_mode = static_cast<uint8_t>(*mode);
    }

    // The processor clock, in the unit of `hz_per_unit` (MHz or kHz), whole
    // or with a fraction, from 1 to 1000 MHz; kept to the Hz.
    void read_clock(const toml::node& node, const std::string& what, const char* example,
                    uint32_t hz_per_unit, sim::PcConfig& pc) {
        double value = 0;
        if (const auto* whole = node.as_integer()) {
            value = static_cast<double>(whole->get());
        } else if (const auto* fraction = node.as_floating_point()) {
            value = fraction->get();
        } else {
            fail(line_of(node), what + " must be a number such as " + example);
            return;
        }
        // For example 4.77 with 1000000 Hz per unit, or 4770 with 1000, both give about 4770000
        // Hz.
        const double hz = value * hz_per_unit;
        // Written as a negated range so that a TOML nan, for which both comparisons are false, is
        // refused too. The test must come before the rounding, as a value out of range would not
        // fit the integer.
        if (!(hz >= kMinClockHz && hz <= kMaxClockHz)) {
            const auto in_units = [hz_per_unit](uint32_t clock_hz) {
                // The limits in the key's own unit: 1 to 1000 for MHz, 1000 to 1000000 for kHz.
                return std::to_string(clock_hz / hz_per_unit);
            };
            // A stream prints the value in short form, 0.5 rather than the 0.500000 of
            // std::to_string.
            std::ostringstream given;
            given << value;
            fail(line_of(node), what + " must be " + in_units(kMinClockHz) + " to " +
                                    in_units(kMaxClockHz) + ", not " + given.str());
            return;
        }
        // Rounded, not cut off: the product of a decimal fraction may come out a hair below the
        // whole number meant, and cutting would lose one Hz.
        const auto exact_hz = static_cast<uint32_t>(std::llround(hz));
        // The nearest whole MHz: for 4770000 Hz, (4770000 + 500000) / 1000000 is 5.
        pc.mhz = static_cast<uint16_t>((exact_hz + kHzPerMhz / 2) / kHzPerMhz);
        // Zero here says that the coarser field is exact. 33 MHz gives mhz 33, khz 0, hz 0; 4.77
        // MHz gives 5, 4770, 0; 5689.6 kHz gives 6, 5690, 5689600. All three fields are written
        // each time, so a finer value from the defaults cannot linger beside a new clock.
        pc.khz = exact_hz % kHzPerMhz == 0 ? 0 : (exact_hz + kHzPerKhz / 2) / kHzPerKhz;
        pc.hz = exact_hz % kHzPerKhz == 0 ? 0 : exact_hz;
    }

    // "6.22": major and the two digits of the minor version, as DOS reports
    // them (3.30 is minor 30). A number is taken the same way: 3.3 is 3.30.
    void read_dos(const toml::node& node, sim::PcConfig& pc) {
        // The three kinds of node are brought to one text form and checked together below. Any
        // other kind leaves the text empty, which has no dot and so fails.
        std::string text;
        if (const auto* quoted = node.as_string()) {
            text = quoted->get();
        } else if (const auto* number = node.as_floating_point()) {
            char digits[32];
            // Two decimals turn the number 3.3 into "3.30". An infinity or nan prints without a
            // dot and is refused by the check below.
            std::snprintf(digits, sizeof digits, "%.2f", number->get());
            text = digits;
        } else if (const auto* whole = node.as_integer()) {
            // A whole 5 becomes "5.00", that is minor version 0. A quoted "5" does not come this
            // way and is refused for want of a dot.
            text = std::to_string(whole->get()) + ".00";
        }
        const size_t dot = text.find('.');
        // One or two characters on each side of the dot. The test for npos has to come first,
        // because the subtractions after it assume a dot within the text.
        bool good = dot != std::string::npos && dot >= 1 && dot <= 2 &&
                    text.size() - dot - 1 >= 1 && text.size() - dot - 1 <= 2;
        for (size_t i = 0; good && i < text.size(); ++i) {
            // The cast is needed because isdigit is undefined for negative char values. A second
            // dot or a minus sign ends here as well.
            if (i != dot && !std::isdigit(static_cast<unsigned char>(text[i]))) good = false;
        }
        if (good) {
            // std::stoi cannot throw here: both parts are known to be one or two digits.
            const int major = std::stoi(text.substr(0, dot));
            std::string minor_digits = text.substr(dot + 1);
            // Makes "3.3" the same as "3.30", minor 30. "3.03" already has two digits and gives
            // minor 3.
            if (minor_digits.size() == 1) minor_digits += '0';
            const int minor = std::stoi(minor_digits);
            // The shape test lets two-digit majors through; "10.00" is refused here.
            if (major >= 2 && major <= 9) {
                pc.dos_major = static_cast<uint8_t>(major);
                pc.dos_minor = static_cast<uint8_t>(minor);
                return;
            }
        }
        fail(line_of(node),
             "pc.dos must be a DOS version such as \"6.22\" or \"3.30\" (2.00 to "
             "9.99)");
    }

    void read_eeprom(const toml::node& node, sim::AdaptorConfig& adaptor) {
        const auto text = string_of(node, "adaptor.eeprom");
        if (!text) return;
        // Tried without complaint, since a text that is none of the words may still be a file. An
        // image that happens to be called blank can be given as "./blank".
        if (const auto kind = choice_in(*text, node, "adaptor.eeprom", kEepromChoices, false)) {
            adaptor.eeprom = *kind;
            return;
        }
        // Relative to the machine file's directory; an absolute path stays.
        const std::string path = (std::filesystem::path(base_directory_) / *text).string();
        // A missing file and an unreadable one are told apart: the first may just as well be a
        // misspelt word, so its message lists the words too.
        const EepromLoadResult image = load_eeprom_image(path);
        if (image.status == EepromLoadStatus::Absent) {
            fail(line_of(node),
                 "adaptor.eeprom is \"valid\", \"blank\", \"corrupt\", \"zero\" "
                 "or an image file, and there is no file " +
                     excerpt(path));
        } else if (image.status == EepromLoadStatus::Failed) {
            // The loader's error speaks of the image file and is folded into the message, while
            // the line reported is that of the key in the machine file.
            InputError error = *image.error;
            error.source = excerpt(error.source);
            fail(line_of(node), "adaptor.eeprom: " + describe(error));
        } else {
            // The kind, the words and the path are set together, and only after a successful load.
            // A failed one leaves the adaptor as it was.
            adaptor.eeprom = sim::EepromContents::Image;
            adaptor.eeprom_image = image.words;
            eeprom_image_path_ = path;
        }
    }

    void read_faults(const toml::node& node, sim::AdaptorConfig& adaptor) {
        // The names are the model's own, in its order.
        std::vector<Choice<sim::AdaptorFault>> choices;
        // The names are asked from the model on each call, so a fault added there is accepted
        // here, and listed in the message, without a change to this code.
        for (size_t i = 0; i < sim::adaptor_fault_count(); ++i) {
            const sim::AdaptorFault fault = sim::adaptor_fault_at(i);
            choices.push_back({sim::adaptor_fault_name(fault), fault});
        }
        const toml::array* list = node.as_array();
        if (!list) {
            fail(line_of(node), "adaptor.faults must be a list such as [\"ram-fail\"]");
            return;
        }
        // The list replaces the one from the defaults and does not add to it, so an empty list
        // means no faults.
        adaptor.faults.clear();
        for (const toml::node& entry : *list) {
            const auto fault = choice_of(entry, "each of adaptor.faults", choices);
            if (!fault) return;
            bool repeated = false;
            // A fault named twice is kept once, at its first place, without an error.
            for (sim::AdaptorFault known : adaptor.faults) repeated = repeated || known == *fault;
            if (!repeated) adaptor.faults.push_back(*fault);
        }
    }

    // [[adaptor.plug_events]]: the cable pulled (plugged = false) or put back
    // at a virtual time (at_us) or after a number of port accesses.
    void read_plug_events(const toml::node& node, sim::AdaptorConfig& adaptor) {
        const toml::array* events = node.as_array();
        if (!events) {
            fail(line_of(node),
                 "adaptor.plug_events must be a list of [[adaptor.plug_events]] "
                 "tables");
            return;
        }
        // As with the faults, the file's list takes the place of the inherited one.
        adaptor.plug_events.clear();
        for (const toml::node& entry : *events) {
            const toml::table* table = table_of(entry, "each adaptor.plug_events entry");
            if (!table) return;
            // A new event for each entry, so a key left out takes the record's initial value and
            // not that of the entry before.
            sim::AdaptorPlugEvent event;
            read_table(*table, "[[adaptor.plug_events]]", "adaptor.plug_events.",
                       plug_event_rules(), event);
            if (error_) return;
            // Equal when both keys are given or neither is. Both write the same trigger and `at`
            // fields, so with two of them the one read last would win. The table is asked because
            // the event itself does not show which keys were written.
            if ((table->get("at_us") != nullptr) ==
                (table->get("after_port_accesses") != nullptr)) {
                fail(line_of(entry),
                     "each plug event gives exactly one of at_us and "
                     "after_port_accesses");
                return;
            }
            // Microseconds and port accesses have no common scale, so the event is compared with
            // its predecessor only if both use the same trigger. Equal values pass: 100 after 100
            // is fine, 50 after 100 is not.
            if (!adaptor.plug_events.empty() &&
                adaptor.plug_events.back().trigger == event.trigger &&
                adaptor.plug_events.back().at > event.at) {
                fail(line_of(entry), "plug events must be listed in time order");
                return;
            }
            adaptor.plug_events.push_back(event);
        }
    }

    // Reads each key of `table` by its rule; `prefix` ("pc.") names the
    // keys in messages and in the lines kept for later problems.
    template <typename Target>
    void read_table(const toml::table& table, const std::string& where, const std::string& prefix,
                    const std::vector<KeyRule<Target>>& rules, Target& target) {
        for (auto&& [key, node] : table) {
            const std::string name(key.str());
            // Still null after the loop when no rule has this name; the first such key ends the
            // reading of the table.
            const KeyRule<Target>* rule = nullptr;
            for (const KeyRule<Target>& candidate : rules) {
                if (name == candidate.name) rule = &candidate;
            }
            if (rule == nullptr) {
                unknown_key(key, "in " + where, key_names(rules));
                return;
            }
            note_line(prefix, name, node);
            rule->read(*this, node, prefix + name, target);
            // The rule may have failed without any sign but error_, so this is tested after each
            // key.
            if (error_) return;
        }
    }

private:
    // Defined after the class, because the lists refer to rule functions that need the complete
    // class.
    static const std::vector<KeyRule<sim::PcConfig>>& pc_rules();
    static const std::vector<KeyRule<sim::LptConfig>>& lpt_rules();
    static const std::vector<KeyRule<sim::AdaptorConfig>>& adaptor_rules();
    static const std::vector<KeyRule<sim::AdaptorPlugEvent>>& plug_event_rules();
    static const std::vector<KeyRule<sim::NetworkConfig>>& network_rules();

    // Where the key `prefix` + `name` was written, for problems found later.
    void note_line(const std::string& prefix, const std::string& name, const toml::node& node) {
        // Overwrites an earlier line, so a key given in several entries of a list keeps the line
        // of the entry read last.
        key_lines_[prefix + name] = line_of(node);
    }

    void unknown_key(const toml::key& key, const std::string& where,
                     const std::vector<std::string>& known) {
        // The line is that of the key itself, not of its value.
        fail(static_cast<int>(key.source().begin.line),
             "unknown key '" + excerpt(std::string(key.str())) + "' " + where +
                 " (known: " + join_words(known) + ")");
    }

    // Checks that involve several keys wait until the whole table is read. By then `pc` holds the
    // file's values and the defaults together, whatever order the keys came in.
    void read_pc(const toml::table& table, sim::PcConfig& pc) {
        read_table(table, "[pc]", "pc.", pc_rules(), pc);
        if (error_) return;
        // Asked from the table because `pc` cannot tell a value the file gave from one it
        // inherited.
        const toml::node* mode = table.get("video_mode");
        const toml::node* rows = table.get("text_rows");
        // Only keys written in the file are objected to: an inherited video_mode stays in the
        // record beside a mono display without an error. A written text_rows = 25 is refused too,
        // though it asks for what the display has anyway.
        if (pc.video == sim::VideoKind::Mono && (mode || rows)) {
            // A mono display is always in mode 7 with 25 rows.
            fail(line_of(mode ? *mode : *rows),
                 "a mono display is always in mode 7: give pc.video_mode and pc.text_rows only "
                 "with video = \"colour\"");
        } else if (rows && pc.text_rows != 25 && pc.video_mode > 3) {
            // Other rows exist only in the colour text modes 0 to 3.
            fail(line_of(*rows),
                 "pc.text_rows other than 25 needs a text mode (pc.video_mode 0 to 3)");
        }
        const toml::node* model_byte = table.get("model_byte");
        // Either byte conflicts with a model name. If both are given, the message points at
        // model_byte.
        if (model_byte == nullptr) model_byte = table.get("submodel_byte");
        if (table.get("model") && model_byte) {
            fail(line_of(*model_byte),
                 "give pc.model or pc.model_byte and pc.submodel_byte, not both");
        }
        const toml::node* mhz = table.get("mhz");
        const toml::node* khz = table.get("khz");
        if (mhz && khz) {
            fail(line_of(line_of(*mhz) > line_of(*khz) ? *mhz : *khz),
                 "give pc.mhz or pc.khz, not both");
        }
    }

    void read_lpt(const toml::node& node, std::vector<sim::LptConfig>& ports) {
        // An empty list is an array as well and passes through to give a machine without ports.
        const toml::array* entries = node.as_array();
        if (!entries) {
            fail(line_of(node),
                 "lpt must be a list of ports ([[lpt]] tables, or lpt = [] for "
                 "none)");
            return;
        }
        // Tested before anything is cleared, so a list that is too long leaves the ports
        // untouched.
        if (entries->size() > kMaxLptEntries) {
            fail(line_of(node), "at most " + std::to_string(kMaxLptEntries) +
                                    " parallel ports fit the BIOS table, not " +
                                    std::to_string(entries->size()));
            return;
        }
        // The list replaces the default ports as a whole. A file without an lpt key does not come
        // here and keeps them.
        ports.clear();
        for (const toml::node& entry : *entries) {
            const toml::table* table = table_of(entry, "each lpt entry");
            if (!table) return;
            // Starts from the record's own initial values, not from the default machine's port at
            // the same place.
            sim::LptConfig port;
            // Ports are added only once they are complete, so the size plus one is this entry's
            // number, counted from 1. The same number makes the name, such as "lpt.2", under which
            // line_of_problem finds the entry.
            const std::string number = std::to_string(ports.size() + 1);
            note_line("lpt.", number, entry);
            read_table(*table, "[[lpt]] " + number, "lpt.", lpt_rules(), port);
            if (error_) return;
            // Checked after the table because either value may be the record's initial one. With
            // mask 0xF0 and value 0x1F, the bits 0x0F lie outside the mask and the entry is
            // refused.
            if ((port.input_value & ~port.input_mask) != 0) {
                fail(line_of(entry),
                     "lpt.input_value has bits outside lpt.input_mask, so the "
                     "data lines could never turn to inputs");
                return;
            }
            ports.push_back(port);
        }
    }

    std::string source_;
    // Where a relative adaptor.eeprom path starts.
    std::string base_directory_;
    std::string description_;
    std::string eeprom_image_path_;
    // From full key names such as "pc.cpu", and from entries such as "lpt.1", to the lines they
    // were written on.
    std::map<std::string, int> key_lines_;
    std::optional<InputError> error_;
};

using Reader = MachineFileReader;
using Node = toml::node;
using What = std::string;

// The record a member pointer points into.
template <typename Member>
struct MemberOf;
// Matches any pointer to a data member and hands out its record. The general form has no body, so
// anything else fails to compile.
template <typename Record, typename Field>
struct MemberOf<Field Record::*> {
    using RecordType = Record;
};
// For &sim::PcConfig::memory_kb this is sim::PcConfig. A rule thus names its member once, and the
// function it makes has the signature its rule list expects.
template <auto Member>
using RecordOf = typename MemberOf<decltype(Member)>::RecordType;

// The common kinds of key, each a reader for the rule tables below.
template <auto Member>
void flag_key(Reader& r, const Node& n, const What& w, RecordOf<Member>& record) {
    // The member is fixed at compile time. Each instance is therefore an ordinary function whose
    // address fits KeyRule::read, with no data to carry along.
    r.flag_into(n, w, record.*Member);
}

// Low and High are both allowed and have to fit the member, as integer_into casts without a check.
template <auto Member, int64_t Low, int64_t High>
void number_key(Reader& r, const Node& n, const What& w, RecordOf<Member>& record) {
    r.integer_into(n, w, Low, High, record.*Member);
}

// A number written in hexadecimal in the machine files (ports, bytes).
template <auto Member, int64_t Low, int64_t High>
void hex_key(Reader& r, const Node& n, const What& w, RecordOf<Member>& record) {
    r.integer_into(n, w, Low, High, record.*Member, true);
}

// Choices is a reference to one of the tables above; a template argument of this kind must be an
// object with static storage, so a local table would not do.
template <auto Member, const auto& Choices>
void choice_key(Reader& r, const Node& n, const What& w, RecordOf<Member>& record) {
    r.choice_into(n, w, Choices, record.*Member);
}

// The processor: its class, and for the 8086 and 80186 the 16-bit data
// bus that sets them apart from the 8088 and 80188.
void cpu_key(Reader& r, const Node& n, const What& w, sim::PcConfig& pc) {
    r.choice_into(n, w, kCpuChoices, pc.cpu);
    const auto* word = n.as_string();
    // Written for every word, so a value from the defaults does not survive a change of processor:
    // "8086" sets it, "8088" and "386" clear it. After a failed choice the value does not matter,
    // because the error stops the reading.
    pc.sixteen_bit_bus = word != nullptr && (word->get() == "8086" || word->get() == "80186");
}

// A vector a piece of resident software hooks: one of the user vectors,
// 60h and up (0 for the other program: none).
template <uint8_t sim::NetworkConfig::*Field, bool ZeroIsNone>
void vector_key(Reader& r, const Node& n, const What& w, sim::NetworkConfig& network) {
    // The whole byte range is accepted at first, so that a number such as 0x21 gets the message
    // about user vectors rather than one about a plain range.
    const auto value = r.integer_in(n, w, 0, 0xFF, true);
    if (!value) return;
    // Zero passes only where ZeroIsNone is set: it is valid for network.other_vector and refused
    // for network.banyan_vector.
    if (*value < sim::kFirstUserVector && !(ZeroIsNone && *value == 0)) {
        r.fail(Reader::line_of(n), w + " must be " + (ZeroIsNone ? "0 (none) or " : "") +
                                       number_text(sim::kFirstUserVector, true) +
                                       " to 0xFF, a user vector, not " + number_text(*value, true));
        return;
    }
    network.*Field = static_cast<uint8_t>(*value);
}

// These lists stand at namespace scope because listed_number_key takes them as template arguments
// by reference.
const std::vector<int64_t> kTextRows = {25, 28, 50};
const std::vector<int64_t> kLinkModes = {1, 2};
const std::vector<int64_t> kRamSizesKb = {8, 32};

// A number that takes only the values listed.
template <auto Member, const std::vector<int64_t>& Allowed>
void listed_number_key(Reader& r, const Node& n, const What& w, RecordOf<Member>& record) {
    r.integer_of(n, w, Allowed, record.*Member);
}

const std::vector<KeyRule<sim::PcConfig>>& MachineFileReader::pc_rules() {
    using Pc = sim::PcConfig;
    // Built once, on the first call. A new key needs an entry here and nothing else to be
    // accepted, noted with its line and offered in messages; rules that tie it to other keys
    // belong in read_pc.
    static const std::vector<KeyRule<Pc>> rules = {
        {"model", [](Reader& r, const Node& n, const What&, Pc& pc) { r.read_model(n, pc); }},
        {"model_byte", hex_key<&Pc::model_byte, 0, 0xFF>},
        {"submodel_byte", hex_key<&Pc::submodel_byte, 0, 0xFF>},
        {"model_table", flag_key<&Pc::model_table_supported>},
        {"cpu", cpu_key},
        {"mhz", [](Reader& r, const Node& n, const What& w,
                   Pc& pc) { r.read_clock(n, w, "33 or 4.77", kHzPerMhz, pc); }},
        {"khz", [](Reader& r, const Node& n, const What& w,
                   Pc& pc) { r.read_clock(n, w, "5690 or 5689.6", kHzPerKhz, pc); }},
        {"dos", [](Reader& r, const Node& n, const What&, Pc& pc) { r.read_dos(n, pc); }},
        {"memory_kb", number_key<&Pc::memory_kb, 64, 640>},
        {"ebda_kb", number_key<&Pc::ebda_kb, 0, kMaxEbdaKb>},
        {"boot_program_kb", number_key<&Pc::boot_program_kb, 0, 576>},
        {"video", choice_key<&Pc::video, kVideoChoices>},
        {"keyboard", choice_key<&Pc::keyboard, kKeyboardChoices>},
        {"date",
         [](Reader& r, const Node& n, const What& w, Pc& pc) {
             // Assigned only when the value was good, so an error leaves the time as it was.
             if (const auto time = r.time_of(n, w, true)) pc.power_on_time = *time;
         }},
        {"ps2_port_mode", choice_key<&Pc::ps2_port_mode, kPs2PortModeChoices>},
        {"printer_extension", flag_key<&Pc::printer_extension>},
        {"bios", choice_key<&Pc::bios, kBiosChoices>},
        {"video_mode",
         [](Reader& r, const Node& n, const What&, Pc& pc) { r.read_video_mode(n, pc); }},
        {"text_rows", listed_number_key<&Pc::text_rows, kTextRows>},
    };
    return rules;
}

const std::vector<KeyRule<sim::LptConfig>>& MachineFileReader::lpt_rules() {
    using Lpt = sim::LptConfig;
    static const std::vector<KeyRule<Lpt>> rules = {
        {"base",
         [](Reader& r, const Node& n, const What& w, Lpt& port) {
             r.integer_into(n, w, 0, 0xFFFC, port.base, true);
             // Asks failed() first, because after an error port.base still holds its earlier value
             // and says nothing about the file. Then 0 passes as a hole, 0xF8 is refused and 0x100
             // passes.
             if (!r.failed() && port.base != 0 && port.base < kLowestLptBase) {
                 r.fail(Reader::line_of(n),
                        "lpt.base must be 0 (a hole) or from 0x100 on, where the I/O bus has "
                        "room");
             }
         }},
        {"input_mask", hex_key<&Lpt::input_mask, 0, 0xFF>},
        {"input_value", hex_key<&Lpt::input_value, 0, 0xFF>},
        {"open_collector", flag_key<&Lpt::open_collector>},
        {"reads_back", flag_key<&Lpt::reads_back>},
        {"printer", flag_key<&Lpt::printer>},
        {"power_on_data", hex_key<&Lpt::power_on_data, 0, 0xFF>},
        {"present", flag_key<&Lpt::present>},
    };
    return rules;
}

const std::vector<KeyRule<sim::AdaptorConfig>>& MachineFileReader::adaptor_rules() {
    using Adaptor = sim::AdaptorConfig;
    // Each range here concerns one key alone: lpt = 3 is accepted even if the machine has two
    // ports, since the ports may not have been read yet. That the port exists is for the check of
    // the whole configuration in parse_over.
    static const std::vector<KeyRule<Adaptor>> rules = {
        {"present", flag_key<&Adaptor::present>},
        {"lpt", number_key<&Adaptor::lpt, 1, static_cast<int64_t>(kMaxLptEntries)>},
        {"link", listed_number_key<&Adaptor::link, kLinkModes>},
        {"ram_kb", listed_number_key<&Adaptor::ram_kb, kRamSizesKb>},
        {"eeprom", [](Reader& r, const Node& n, const What&, Adaptor& a) { r.read_eeprom(n, a); }},
        {"serial", number_key<&Adaptor::serial, 0, kMaxSerial>},
        {"manufactured",
         [](Reader& r, const Node& n, const What& w, Adaptor& a) {
             if (const auto date = r.time_of(n, w, false)) a.manufactured = *date;
         }},
        {"faults", [](Reader& r, const Node& n, const What&, Adaptor& a) { r.read_faults(n, a); }},
        {"ram_fail_address", hex_key<&Adaptor::ram_fail_address, 0, 0xFFFF>},
        {"ram_fail_bit", number_key<&Adaptor::ram_fail_bit, 0, 7>},
        {"ram_fail_stuck_high", flag_key<&Adaptor::ram_fail_stuck_high>},
        {"transmit_failures", number_key<&Adaptor::transmit_failures, 0, 255>},
        {"eeprom_dead_do_high", flag_key<&Adaptor::eeprom_dead_do_high>},
        {"eeprom_slow_cycle_us", number_key<&Adaptor::eeprom_slow_cycle_us, 1, kMaxEepromCycleUs>},
        {"stop_keeps_start", flag_key<&Adaptor::stop_keeps_start>},
        {"plug_events",
         [](Reader& r, const Node& n, const What&, Adaptor& a) { r.read_plug_events(n, a); }},
    };
    return rules;
}

const std::vector<KeyRule<sim::AdaptorPlugEvent>>& MachineFileReader::plug_event_rules() {
    using Event = sim::AdaptorPlugEvent;
    static const std::vector<KeyRule<Event>> rules = {
        // A moment in time lies within the longest run.
        {"at_us",
         [](Reader& r, const Node& n, const What& w, Event& e) {
             // The key itself decides the trigger, and its number goes into the shared `at` field.
             // read_plug_events makes sure afterwards that exactly one of the two keys was there.
             e.trigger = sim::PlugTrigger::VirtualTimeUs;
             r.integer_into(n, w, 0, static_cast<int64_t>(kMaxRunUs), e.at);
         }},
        {"after_port_accesses",
         [](Reader& r, const Node& n, const What& w, Event& e) {
             e.trigger = sim::PlugTrigger::PortAccesses;
             r.integer_into(n, w, 0, kMaxPlugPortAccesses, e.at);
         }},
        {"plugged", flag_key<&Event::plugged>},
    };
    return rules;
}

// The flags say which network software is loaded; the numbers where it
// answers (multiplex numbers and vectors; 0 for the other program's means
// none) and NetBIOS's return code.
const std::vector<KeyRule<sim::NetworkConfig>>& MachineFileReader::network_rules() {
    using N = sim::NetworkConfig;
    // The first two vectors must be real user vectors, whereas other_vector may be 0. Conflicts
    // between the numbers are not looked for here, as each rule sees one key.
    static const std::vector<KeyRule<N>> rules = {
        {"netbios", flag_key<&N::netbios>},
        {"ipx", flag_key<&N::ipx>},
        {"odi_lsl", flag_key<&N::odi_lsl>},
        {"ndis", flag_key<&N::ndis>},
        {"adaptor_driver", flag_key<&N::adaptor_driver>},
        {"packet_driver", flag_key<&N::packet_driver>},
        {"netware_shell", flag_key<&N::netware_shell>},
        {"banyan_vines", flag_key<&N::banyan_vines>},
        {"decnet", flag_key<&N::decnet>},
        {"lantastic", flag_key<&N::lantastic>},
        {"lan_manager", flag_key<&N::lan_manager>},
        {"banyan_multiplex", flag_key<&N::banyan_multiplex>},
        {"netware_multiplex", flag_key<&N::netware_multiplex>},
        {"netware_station_number", flag_key<&N::netware_station_number>},
        {"redirector", flag_key<&N::redirector>},
        {"adaptor_driver_before_protman", flag_key<&N::adaptor_driver_before_protman>},
        {"adaptor_driver_block", flag_key<&N::adaptor_driver_block>},
        {"lsl_multiplex", hex_key<&N::lsl_multiplex, 0x80, 0xFF>},
        {"packet_driver_vector", vector_key<&N::packet_driver_vector, false>},
        {"banyan_vector", vector_key<&N::banyan_vector, false>},
        {"netbios_return_code", hex_key<&N::netbios_return_code, 0, 0xFF>},
        {"other_multiplex", hex_key<&N::other_multiplex, 0, 0xFF>},
        {"other_vector", vector_key<&N::other_vector, true>},
    };
    return rules;
}

// A fault of the build, not of any input: said in one line, then the
// program stops.
[[noreturn]] void built_in_defect(const std::string& problem) {
    // Does not return, so the callers may use a pointer or a result right after testing it.
    std::fprintf(stderr, "korvedia: the built-in machines are broken: %s\n", problem.c_str());
    std::abort();
}

// Compares exactly, case included, unlike the words inside a machine file. The result points into
// the embedded table, and null means there is no such name.
const EmbeddedMachineFile* find_embedded(const std::string& name) {
    size_t count = 0;
    const EmbeddedMachineFile* files = embedded_machine_files(count);
    for (size_t i = 0; i < count; ++i) {
        if (name == files[i].name) return &files[i];
    }
    return nullptr;
}

// The name under which messages speak of an embedded file, in place of a path given by the user.
std::string embedded_source(const EmbeddedMachineFile& file) {
    return std::string("machines/") + file.name + ".toml";
}

// Reads a machine file over `base`: the keys it leaves out keep base's values.
MachineFileResult parse_over(const sim::MachineConfig& base, const std::string& text,
                             const std::string& source, const std::string& base_directory,
                             const std::string& name) {
    MachineFileResult result;
    result.config = base;
    // Set before the reading, so that a `name` key in the file replaces it; without one the given
    // name stays.
    result.config.name = name;
    // Runs on the raw text, so that what it objects to never reaches the TOML parser.
    if (const auto prescan = toml_prescan_problem(text)) {
        result.error = InputError{source, prescan->line, prescan->problem};
        return result;
    }
    toml::table root;
    // The parser reports by exception. It is turned into a returned error here, so callers have
    // one way to learn of bad input.
    try {
        root = toml::parse(text, source);
    } catch (const toml::parse_error& error) {
        result.error = InputError{source, static_cast<int>(error.source().begin.line),
                                  std::string(error.description())};
        return result;
    }
    MachineFileReader reader(source, base_directory);
    // Reads straight into the result. When error is set the configuration may be half read, so
    // callers have to test the error before using it.
    result.error = reader.read(root, result.config);
    result.description = reader.description();
    result.eeprom_image_path = reader.eeprom_image_path();
    if (result.error) return result;
    // What only the whole description shows: ports that overlap, an adaptor
    // on a port that is not there.
    const std::string problem = sim::machine_config_problem(result.config);
    // The reader knows where the keys stood, so it finds the line for a problem that sim states in
    // words alone. The line is 0 when the problem names nothing the file gave.
    if (!problem.empty())
        result.error = InputError{source, reader.line_of_problem(problem), problem};
    return result;
}

}  // namespace

const sim::MachineConfig& default_machine_config() {
    // default.toml lists every key, so it is read over the description's
    // bare record. The build embeds it and a test reads it; should it still
    // be missing or wrong, every machine would silently be another, so the
    // program stops here instead.
    static const sim::MachineConfig config = [] {
        // Uses parse_over directly. parse_machine_file would ask for this same default while its
        // static is still being initialised, which is not allowed.
        const EmbeddedMachineFile* file = find_embedded("default");
        if (file == nullptr) built_in_defect("the build embedded no machines/default.toml");
        const MachineFileResult result =
            parse_over(sim::MachineConfig{}, std::string(file->text, file->size),
                       embedded_source(*file), ".", file->name);
        if (result.error) built_in_defect(describe(*result.error));
        return result.config;
    }();
    return config;
}

MachineFileResult parse_machine_file(const std::string& text, const std::string& source,
                                     const std::string& base_directory, const std::string& name) {
    // The first call also reads the built-in default, and stops the program if that is broken.
    return parse_over(default_machine_config(), text, source, base_directory, name);
}

MachineFileResult load_builtin_machine(const std::string& name) {
    // Each embedded file is read once, when it is first asked for: the fuzz
    // targets and the tests ask for built-in machines over and over, and a
    // run of the program for one, whose start should not wait for the
    // parsing of all the others.
    size_t count = 0;
    const EmbeddedMachineFile* files = embedded_machine_files(count);
    // Sized on the first call and indexed like the embedded table, which relies on the count
    // staying the same. An empty place means not read yet.
    static std::vector<std::optional<MachineFileResult>> machines(count);
    for (size_t i = 0; i < count; ++i) {
        if (name != files[i].name) continue;
        // A result with an error is kept as well, so a faulty description is not parsed again.
        if (!machines[i]) {
            machines[i] = parse_machine_file(std::string(files[i].text, files[i].size),
                                             embedded_source(files[i]), ".", files[i].name);
        }
        // Returns a copy, so a caller may change its configuration without changing what the next
        // one gets.
        return *machines[i];
    }
    MachineFileResult result;
    result.error = InputError{"--machine", 0, "no built-in machine named '" + name + "'"};
    return result;
}

std::vector<std::string> builtin_machine_names() {
    size_t count = 0;
    const EmbeddedMachineFile* files = embedded_machine_files(count);
    std::vector<std::string> names;
    // In the order of the embedded table, with "default" among them.
    for (size_t i = 0; i < count; ++i) names.push_back(files[i].name);
    return names;
}

MachineFileResult load_machine_file(const std::string& path) {
    const InputFile file = read_input_file(path, kMaxMachineFileBytes, "machine file");
    if (file.status != InputFileStatus::Read) {
        MachineFileResult result;
        result.error = InputError{path, 0, file.problem};
        return result;
    }
    const std::filesystem::path location(path);
    std::string directory = location.parent_path().string();
    // A bare file name has no parent path. For "lab/box.toml" the directory is "lab" and the
    // machine's name "box"; for "box.toml" the directory becomes ".".
    if (directory.empty()) directory = ".";
    MachineFileResult result =
        parse_machine_file(file.contents, path, directory, location.stem().string());
    // Set even if the parsing failed.
    result.file_path = path;
    return result;
}

MachineFileResult resolve_machine(const std::string& name_or_file) {
    // A built-in name wins over a file of the same name in the current directory. "./default"
    // reaches such a file, since it is not the exact built-in name.
    if (find_embedded(name_or_file) != nullptr) return load_builtin_machine(name_or_file);
    // Anything by that name is a file to read, even a symbolic link that
    // leads nowhere (whose reading then says why).
    struct stat info {};
    // A slash or a dot is taken as a sign that a file was meant, so a missing "box.toml" gets the
    // message about reading that file instead of the one about unknown names.
    const bool looks_like_path =
        name_or_file.find('/') != std::string::npos || name_or_file.find('.') != std::string::npos;
    // Looking on disk as well finds files whose names have neither sign, such as "box".
    if (::lstat(name_or_file.c_str(), &info) == 0 || looks_like_path) {
        return load_machine_file(name_or_file);
    }
    MachineFileResult result;
    result.error =
        InputError{"--machine", 0,
                   "no built-in machine or machine file named '" + excerpt(name_or_file) +
                       "' (korvedia --list-machines shows the built-in ones)"};
    return result;
}

}  // namespace host
