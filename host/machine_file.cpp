#include "host/machine_file.h"

#include <sys/stat.h>
#include <toml++/toml.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "host/eeprom_image.h"
#include "host/embedded_machines.h"
#include "host/input_file.h"
#include "host/text_compare.h"
#include "host/toml_nesting.h"
#include "sim/adaptor/adaptor_faults.h"
#include "sim/simulated_pc.h"

namespace host {
namespace {

// The machine names the `model` key knows, with the model and submodel
// bytes the BIOS reports for them (INT 15h AH=C0h).
struct ModelName {
    const char* name;
    uint8_t model_byte;
    uint8_t submodel_byte;
};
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

struct Choice {
    const char* word;
    int value;
};

constexpr uint16_t kMinYear = 1980;  // the PC clock's and DOS's first year
constexpr uint16_t kMaxYear = 2099;
constexpr size_t kMaxLptEntries = 4;  // BIOS data area words 08h-0Eh
constexpr int64_t kMaxEbdaKb = 255;   // its size byte at EBDA:0000
// The processor clocks a machine file may give: 1 to 1000 MHz.
constexpr uint32_t kMinClockHz = 1000000;
constexpr uint32_t kMaxClockHz = 1000000000;
constexpr uint32_t kMaxSerial = 999999;
constexpr int64_t kMaxEepromCycleUs = 100000000;  // 100 s
constexpr int64_t kMaxPlugMoment = int64_t{1} << 53;

std::string join_words(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += ", ";
        text += word;
    }
    return text;
}

class MachineFileReader {
public:
    MachineFileReader(std::string source, std::string base_directory)
        : source_(std::move(source)), base_directory_(std::move(base_directory)) {}

    // The file's `description`, once read.
    const std::string& description() const { return description_; }

    std::optional<InputError> read(const toml::table& root, sim::MachineConfig& config) {
        for (auto&& [key, node] : root) {
            const std::string name(key.str());
            if (name == "name") {
                if (const auto text = string_of(node, "name")) config.name = *text;
            } else if (name == "description") {
                // For people reading the file, and for --list-machines.
                if (const auto text = string_of(node, "description")) description_ = *text;
            } else if (name == "pc") {
                if (const auto* table = table_of(node, "[pc]")) read_pc(*table, config.pc);
            } else if (name == "lpt") {
                read_lpt(node, config.lpt);
            } else if (name == "adaptor") {
                if (const auto* table = table_of(node, "[adaptor]"))
                    read_adaptor(*table, config.adaptor);
            } else if (name == "network") {
                if (const auto* table = table_of(node, "[network]"))
                    read_network(*table, config.network);
            } else {
                unknown_key(key, "at the top level",
                            {"name", "description", "[pc]", "[[lpt]]", "[adaptor]", "[network]"});
            }
            if (error_) return error_;
        }
        return error_;
    }

private:
    int line_of(const toml::node& node) const { return static_cast<int>(node.source().begin.line); }

    void fail(int line, const std::string& problem) {
        if (!error_) error_ = InputError{source_, line, problem};
    }

    void unknown_key(const toml::key& key, const std::string& where,
                     const std::vector<std::string>& known) {
        fail(static_cast<int>(key.source().begin.line),
             "unknown key '" + excerpt(std::string(key.str())) + "' " + where +
                 " (known: " + join_words(known) + ")");
    }

    const toml::table* table_of(const toml::node& node, const std::string& what) {
        const toml::table* table = node.as_table();
        if (!table) fail(line_of(node), what + " must be a table");
        return table;
    }

    std::optional<std::string> string_of(const toml::node& node, const std::string& what) {
        if (const auto* text = node.as_string()) return text->get();
        fail(line_of(node), what + " must be a quoted text");
        return std::nullopt;
    }

    std::optional<bool> bool_of(const toml::node& node, const std::string& what) {
        if (const auto* flag = node.as_boolean()) return flag->get();
        fail(line_of(node), what + " must be true or false");
        return std::nullopt;
    }

    std::optional<int64_t> integer_in(const toml::node& node, const std::string& what, int64_t low,
                                      int64_t high, bool hex = false) {
        const auto* number = node.as_integer();
        if (!number) {
            fail(line_of(node), what + " must be a whole number");
            return std::nullopt;
        }
        const int64_t value = number->get();
        if (value < low || value > high) {
            char range[64];
            if (hex) {
                std::snprintf(range, sizeof range, "0x%llX to 0x%llX",
                              static_cast<unsigned long long>(low),
                              static_cast<unsigned long long>(high));
            } else {
                std::snprintf(range, sizeof range, "%lld to %lld", static_cast<long long>(low),
                              static_cast<long long>(high));
            }
            fail(line_of(node), what + " must be " + range + ", not " + std::to_string(value));
            return std::nullopt;
        }
        return value;
    }

    std::optional<int> choice_of(const toml::node& node, const std::string& what,
                                 const std::vector<Choice>& choices) {
        const auto text = string_of(node, what);
        if (!text) return std::nullopt;
        std::vector<std::string> words;
        for (const Choice& choice : choices) {
            if (same_text_ignoring_case(*text, choice.word)) return choice.value;
            words.push_back(std::string("\"") + choice.word + "\"");
        }
        fail(line_of(node),
             what + " must be one of " + join_words(words) + ", not \"" + excerpt(*text) + "\"");
        return std::nullopt;
    }

    // A calendar date, or a date and time, as TOML writes them.
    std::optional<sim::CalendarTime> time_of(const toml::node& node, const std::string& what,
                                             bool with_time) {
        toml::date date{};
        toml::time time{};
        if (const auto* date_time = node.as_date_time()) {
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
        result.second = time.second;
        return result;
    }

    template <typename Handler>
    void read_keys(const toml::table& table, const std::string& where,
                   const std::vector<std::string>& known, Handler handle) {
        for (auto&& [key, node] : table) {
            const std::string name(key.str());
            bool found = false;
            for (const std::string& candidate : known) found = found || candidate == name;
            if (!found) {
                unknown_key(key, "in " + where, known);
                return;
            }
            handle(name, node);
            if (error_) return;
        }
    }

    void read_pc(const toml::table& table, sim::PcConfig& pc) {
        const toml::node* model_node = nullptr;
        const toml::node* model_byte_node = nullptr;
        const toml::node* video_mode_node = nullptr;
        const toml::node* text_rows_node = nullptr;
        read_keys(
            table, "[pc]",
            {"model", "model_byte", "submodel_byte", "model_table", "cpu", "mhz", "khz", "dos",
             "memory_kb", "ebda_kb", "boot_program_kb", "video", "keyboard", "date",
             "ps2_port_mode", "printer_extension", "bios", "video_mode", "text_rows"},
            [&](const std::string& key, const toml::node& node) {
                const std::string what = "pc." + key;
                if (key == "model") {
                    model_node = &node;
                    read_model(node, pc);
                } else if (key == "model_byte") {
                    model_byte_node = &node;
                    if (auto v = integer_in(node, what, 0, 0xFF, true)) pc.model_byte = *v;
                } else if (key == "submodel_byte") {
                    model_byte_node = model_byte_node ? model_byte_node : &node;
                    if (auto v = integer_in(node, what, 0, 0xFF, true)) pc.submodel_byte = *v;
                } else if (key == "model_table") {
                    if (auto v = bool_of(node, what)) pc.model_table_supported = *v;
                } else if (key == "cpu") {
                    const auto cpu = choice_of(node, what,
                                               {{"8088", 0},
                                                {"8086", 0},
                                                {"80188", 1},
                                                {"80186", 1},
                                                {"286", 2},
                                                {"80286", 2},
                                                {"386", 3},
                                                {"80386", 3},
                                                {"486", 4},
                                                {"80486", 4},
                                                {"pentium", 5}});
                    if (cpu) pc.cpu = static_cast<sim::CpuClass>(*cpu);
                } else if (key == "mhz") {
                    read_clock(node, "pc.mhz", "33 or 4.77", 1000000, pc);
                } else if (key == "khz") {
                    read_clock(node, "pc.khz", "5690 or 5689.6", 1000, pc);
                } else if (key == "dos") {
                    read_dos(node, pc);
                } else if (key == "memory_kb") {
                    if (auto v = integer_in(node, what, 64, 640)) pc.memory_kb = *v;
                } else if (key == "ebda_kb") {
                    if (auto v = integer_in(node, what, 0, kMaxEbdaKb)) pc.ebda_kb = *v;
                } else if (key == "boot_program_kb") {
                    if (auto v = integer_in(node, what, 0, 576)) pc.boot_program_kb = *v;
                } else if (key == "video") {
                    const auto video =
                        choice_of(node, what, {{"colour", 0}, {"color", 0}, {"mono", 1}});
                    if (video) pc.video = static_cast<sim::VideoKind>(*video);
                } else if (key == "keyboard") {
                    const auto keyboard = choice_of(node, what, {{"enhanced", 0}, {"standard", 1}});
                    if (keyboard) pc.keyboard = static_cast<sim::KeyboardKind>(*keyboard);
                } else if (key == "date") {
                    if (auto v = time_of(node, what, true)) pc.power_on_time = *v;
                } else if (key == "ps2_port_mode") {
                    const auto mode = choice_of(node, what, {{"compatible", 0}, {"extended", 1}});
                    if (mode) pc.ps2_port_mode = static_cast<sim::Ps2PortMode>(*mode);
                } else if (key == "printer_extension") {
                    if (auto v = bool_of(node, what)) pc.printer_extension = *v;
                } else if (key == "bios") {
                    const auto bios = choice_of(node, what, {{"ibm", 0}, {"dosbox", 1}});
                    if (bios) pc.bios = static_cast<sim::BiosKind>(*bios);
                } else if (key == "video_mode") {
                    video_mode_node = &node;
                    read_video_mode(node, pc);
                } else if (key == "text_rows") {
                    text_rows_node = &node;
                    read_text_rows(node, pc);
                }
            });
        if (!error_) check_video_mode(pc, video_mode_node, text_rows_node);
        if (!error_ && model_node && model_byte_node) {
            fail(line_of(*model_byte_node),
                 "give pc.model or pc.model_byte and pc.submodel_byte, not both");
        }
    }

    // The modes of the VGA BIOS a colour display can be left in.
    void read_video_mode(const toml::node& node, sim::PcConfig& pc) {
        const auto mode = integer_in(node, "pc.video_mode", 0, 0x13, true);
        if (!mode) return;
        if (*mode == 7 || (*mode > 6 && *mode < 0x0D)) {
            fail(line_of(node),
                 "pc.video_mode must be 0 to 6 or 0x0D to 0x13 (a colour display), not " +
                     std::to_string(*mode));
            return;
        }
        pc.video_mode = static_cast<uint8_t>(*mode);
    }

    void read_text_rows(const toml::node& node, sim::PcConfig& pc) {
        const auto rows = integer_in(node, "pc.text_rows", 25, 50);
        if (!rows) return;
        if (*rows != 25 && *rows != 28 && *rows != 50) {
            fail(line_of(node), "pc.text_rows must be 25, 28 or 50, not " + std::to_string(*rows));
            return;
        }
        pc.text_rows = static_cast<uint8_t>(*rows);
    }

    // A mono display is always in mode 7 with 25 rows; other rows exist only
    // in the colour text modes 0 to 3.
    void check_video_mode(const sim::PcConfig& pc, const toml::node* mode_node,
                          const toml::node* rows_node) {
        if (pc.video == sim::VideoKind::Mono && (mode_node || rows_node)) {
            fail(line_of(mode_node ? *mode_node : *rows_node),
                 "a mono display is always in mode 7: give pc.video_mode and pc.text_rows only "
                 "with video = \"colour\"");
        } else if (rows_node && pc.text_rows != 25 && pc.video_mode > 3) {
            fail(line_of(*rows_node),
                 "pc.text_rows other than 25 needs a text mode (pc.video_mode 0 to 3)");
        }
    }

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
        const double hz = value * hz_per_unit;
        if (!(hz >= kMinClockHz && hz <= kMaxClockHz)) {
            const auto in_units = [hz_per_unit](uint32_t clock_hz) {
                return std::to_string(clock_hz / hz_per_unit);
            };
            fail(line_of(node),
                 what + " must be " + in_units(kMinClockHz) + " to " + in_units(kMaxClockHz));
            return;
        }
        const auto exact_hz = static_cast<uint32_t>(std::llround(hz));
        pc.mhz = static_cast<uint16_t>((exact_hz + 500000) / 1000000);
        pc.khz = exact_hz % 1000000 == 0 ? 0 : (exact_hz + 500) / 1000;
        pc.hz = exact_hz % 1000 == 0 ? 0 : exact_hz;
    }

    // "6.22": major and the two digits of the minor version, as DOS reports
    // them (3.30 is minor 30). A number is taken the same way: 3.3 is 3.30.
    void read_dos(const toml::node& node, sim::PcConfig& pc) {
        std::string text;
        if (const auto* quoted = node.as_string()) {
            text = quoted->get();
        } else if (const auto* number = node.as_floating_point()) {
            char digits[32];
            std::snprintf(digits, sizeof digits, "%.2f", number->get());
            text = digits;
        } else if (const auto* whole = node.as_integer()) {
            text = std::to_string(whole->get()) + ".00";
        }
        const size_t dot = text.find('.');
        bool good = dot != std::string::npos && dot >= 1 && dot <= 2 &&
                    text.size() - dot - 1 >= 1 && text.size() - dot - 1 <= 2;
        for (size_t i = 0; good && i < text.size(); ++i) {
            if (i != dot && !std::isdigit(static_cast<unsigned char>(text[i]))) good = false;
        }
        if (good) {
            const int major = std::stoi(text.substr(0, dot));
            std::string minor_digits = text.substr(dot + 1);
            if (minor_digits.size() == 1) minor_digits += '0';
            const int minor = std::stoi(minor_digits);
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

    void read_lpt(const toml::node& node, std::vector<sim::LptConfig>& ports) {
        const toml::array* entries = node.as_array();
        if (!entries) {
            fail(line_of(node),
                 "lpt must be a list of ports ([[lpt]] tables, or lpt = [] for "
                 "none)");
            return;
        }
        if (entries->size() > kMaxLptEntries) {
            fail(line_of(node), "at most 4 parallel ports fit the BIOS table, not " +
                                    std::to_string(entries->size()));
            return;
        }
        ports.clear();
        for (const toml::node& entry : *entries) {
            const toml::table* table = table_of(entry, "each lpt entry");
            if (!table) return;
            sim::LptConfig port;
            const std::string where = "[[lpt]] " + std::to_string(ports.size() + 1);
            read_keys(*table, where,
                      {"base", "input_mask", "input_value", "open_collector", "reads_back",
                       "printer", "power_on_data", "present"},
                      [&](const std::string& key, const toml::node& value) {
                          const std::string what = "lpt." + key;
                          if (key == "base") {
                              if (auto v = integer_in(value, what, 0, 0xFFFC, true)) port.base = *v;
                              if (!error_ && port.base != 0 && port.base < 0x100) {
                                  fail(line_of(value),
                                       "lpt.base must be 0 (a hole) or from "
                                       "0x100 on, where the I/O bus has room");
                              }
                          } else if (key == "input_mask") {
                              if (auto v = integer_in(value, what, 0, 0xFF, true))
                                  port.input_mask = *v;
                          } else if (key == "input_value") {
                              if (auto v = integer_in(value, what, 0, 0xFF, true))
                                  port.input_value = *v;
                          } else if (key == "open_collector") {
                              if (auto v = bool_of(value, what)) port.open_collector = *v;
                          } else if (key == "reads_back") {
                              if (auto v = bool_of(value, what)) port.reads_back = *v;
                          } else if (key == "printer") {
                              if (auto v = bool_of(value, what)) port.printer = *v;
                          } else if (key == "power_on_data") {
                              if (auto v = integer_in(value, what, 0, 0xFF, true))
                                  port.power_on_data = *v;
                          } else if (key == "present") {
                              if (auto v = bool_of(value, what)) port.present = *v;
                          }
                      });
            if (error_) return;
            if ((port.input_value & ~port.input_mask) != 0) {
                fail(line_of(entry),
                     "lpt.input_value has bits outside lpt.input_mask, so the "
                     "data lines could never turn to inputs");
                return;
            }
            ports.push_back(port);
        }
    }

    void read_adaptor(const toml::table& table, sim::AdaptorConfig& adaptor) {
        read_keys(
            table, "[adaptor]",
            {"present", "lpt", "link", "ram_kb", "eeprom", "serial", "manufactured", "faults",
             "ram_fail_address", "ram_fail_bit", "ram_fail_stuck_high", "transmit_failures",
             "eeprom_dead_do_high", "eeprom_slow_cycle_us", "stop_keeps_start", "plug_events"},
            [&](const std::string& key, const toml::node& node) {
                const std::string what = "adaptor." + key;
                if (key == "present") {
                    if (auto v = bool_of(node, what)) adaptor.present = *v;
                } else if (key == "lpt") {
                    if (auto v = integer_in(node, what, 1, kMaxLptEntries)) adaptor.lpt = *v;
                } else if (key == "link") {
                    if (auto v = integer_in(node, what, 1, 2)) adaptor.link = *v;
                } else if (key == "ram_kb") {
                    const auto v = integer_in(node, what, 8, 32);
                    if (v && *v != 8 && *v != 32) {
                        fail(line_of(node), "adaptor.ram_kb must be 8 or 32");
                    } else if (v) {
                        adaptor.ram_kb = *v;
                    }
                } else if (key == "eeprom") {
                    read_eeprom(node, adaptor);
                } else if (key == "serial") {
                    if (auto v = integer_in(node, what, 0, kMaxSerial)) adaptor.serial = *v;
                } else if (key == "manufactured") {
                    if (auto v = time_of(node, what, false)) adaptor.manufactured = *v;
                } else if (key == "faults") {
                    read_faults(node, adaptor);
                } else if (key == "ram_fail_address") {
                    if (auto v = integer_in(node, what, 0, 0xFFFF, true))
                        adaptor.ram_fail_address = *v;
                } else if (key == "ram_fail_bit") {
                    if (auto v = integer_in(node, what, 0, 7)) adaptor.ram_fail_bit = *v;
                } else if (key == "ram_fail_stuck_high") {
                    if (auto v = bool_of(node, what)) adaptor.ram_fail_stuck_high = *v;
                } else if (key == "transmit_failures") {
                    if (auto v = integer_in(node, what, 0, 255)) adaptor.transmit_failures = *v;
                } else if (key == "eeprom_dead_do_high") {
                    if (auto v = bool_of(node, what)) adaptor.eeprom_dead_do_high = *v;
                } else if (key == "eeprom_slow_cycle_us") {
                    if (auto v = integer_in(node, what, 1, kMaxEepromCycleUs))
                        adaptor.eeprom_slow_cycle_us = *v;
                } else if (key == "stop_keeps_start") {
                    if (auto v = bool_of(node, what)) adaptor.stop_keeps_start = *v;
                } else if (key == "plug_events") {
                    read_plug_events(node, adaptor);
                }
            });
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
        adaptor.plug_events.clear();
        for (const toml::node& entry : *events) {
            const toml::table* table = table_of(entry, "each adaptor.plug_events entry");
            if (!table) return;
            sim::AdaptorPlugEvent event;
            int moments = 0;
            read_keys(*table, "[[adaptor.plug_events]]",
                      {"at_us", "after_port_accesses", "plugged"},
                      [&](const std::string& key, const toml::node& value) {
                          const std::string what = "adaptor.plug_events." + key;
                          if (key == "plugged") {
                              if (auto v = bool_of(value, what)) event.plugged = *v;
                              return;
                          }
                          ++moments;
                          if (auto v = integer_in(value, what, 0, kMaxPlugMoment)) {
                              event.at = static_cast<uint64_t>(*v);
                              event.trigger = key == "at_us" ? sim::PlugTrigger::VirtualTimeUs
                                                             : sim::PlugTrigger::PortAccesses;
                          }
                      });
            if (error_) return;
            if (moments != 1) {
                fail(line_of(entry),
                     "each plug event gives exactly one of at_us and "
                     "after_port_accesses");
                return;
            }
            if (!adaptor.plug_events.empty() &&
                adaptor.plug_events.back().trigger == event.trigger &&
                adaptor.plug_events.back().at > event.at) {
                fail(line_of(entry), "plug events must be listed in time order");
                return;
            }
            adaptor.plug_events.push_back(event);
        }
    }

    void read_eeprom(const toml::node& node, sim::AdaptorConfig& adaptor) {
        const auto text = string_of(node, "adaptor.eeprom");
        if (!text) return;
        const Choice kinds[] = {{"valid", 0}, {"blank", 1}, {"corrupt", 2}, {"zero", 3}};
        for (const Choice& kind : kinds) {
            if (*text == kind.word) {
                adaptor.eeprom = static_cast<sim::EepromContents>(kind.value);
                return;
            }
        }
        // Relative to the machine file's directory; an absolute path stays.
        const std::string path = (std::filesystem::path(base_directory_) / *text).string();
        const EepromLoadResult image = load_eeprom_image(path);
        if (image.status == EepromLoadStatus::Absent) {
            fail(line_of(node),
                 "adaptor.eeprom is \"valid\", \"blank\", \"corrupt\", \"zero\" "
                 "or an image file, and there is no file " +
                     excerpt(path));
        } else if (image.status == EepromLoadStatus::Failed) {
            InputError error = *image.error;
            error.source = excerpt(error.source);
            fail(line_of(node), "adaptor.eeprom: " + describe(error));
        } else {
            adaptor.eeprom = sim::EepromContents::Image;
            adaptor.eeprom_image = image.words;
        }
    }

    void read_faults(const toml::node& node, sim::AdaptorConfig& adaptor) {
        // The names are the model's own, in its order.
        std::vector<Choice> choices;
        for (size_t i = 0; i < sim::adaptor_fault_count(); ++i) {
            const sim::AdaptorFault fault = sim::adaptor_fault_at(i);
            choices.push_back({sim::adaptor_fault_name(fault), static_cast<int>(fault)});
        }
        const toml::array* list = node.as_array();
        if (!list) {
            fail(line_of(node), "adaptor.faults must be a list such as [\"ram-fail\"]");
            return;
        }
        adaptor.faults.clear();
        for (const toml::node& entry : *list) {
            const auto fault = choice_of(entry, "each of adaptor.faults", choices);
            if (!fault) return;
            const auto kind = static_cast<sim::AdaptorFault>(*fault);
            bool repeated = false;
            for (sim::AdaptorFault known : adaptor.faults) repeated = repeated || known == kind;
            if (!repeated) adaptor.faults.push_back(kind);
        }
    }

    void read_network(const toml::table& table, sim::NetworkConfig& network) {
        struct Flag {
            const char* key;
            bool sim::NetworkConfig::*field;
        };
        const Flag kFlags[] = {
            {"netbios", &sim::NetworkConfig::netbios},
            {"ipx", &sim::NetworkConfig::ipx},
            {"odi_lsl", &sim::NetworkConfig::odi_lsl},
            {"ndis", &sim::NetworkConfig::ndis},
            {"adaptor_driver", &sim::NetworkConfig::adaptor_driver},
            {"packet_driver", &sim::NetworkConfig::packet_driver},
            {"netware_shell", &sim::NetworkConfig::netware_shell},
            {"banyan_vines", &sim::NetworkConfig::banyan_vines},
            {"decnet", &sim::NetworkConfig::decnet},
            {"lantastic", &sim::NetworkConfig::lantastic},
            {"lan_manager", &sim::NetworkConfig::lan_manager},
            {"banyan_multiplex", &sim::NetworkConfig::banyan_multiplex},
            {"netware_multiplex", &sim::NetworkConfig::netware_multiplex},
            {"netware_station_number", &sim::NetworkConfig::netware_station_number},
            {"redirector", &sim::NetworkConfig::redirector},
            {"adaptor_driver_before_protman", &sim::NetworkConfig::adaptor_driver_before_protman},
            {"adaptor_driver_block", &sim::NetworkConfig::adaptor_driver_block},
        };
        // Where the software answers (multiplex numbers and vectors; 0 for
        // the other program's means none) and NetBIOS's return code.
        struct Number {
            const char* key;
            uint8_t sim::NetworkConfig::*field;
            int64_t low;
        };
        const Number kNumbers[] = {
            {"lsl_multiplex", &sim::NetworkConfig::lsl_multiplex, 0x80},
            {"packet_driver_vector", &sim::NetworkConfig::packet_driver_vector, 0x20},
            {"banyan_vector", &sim::NetworkConfig::banyan_vector, 0x20},
            {"netbios_return_code", &sim::NetworkConfig::netbios_return_code, 0},
            {"other_multiplex", &sim::NetworkConfig::other_multiplex, 0},
            {"other_vector", &sim::NetworkConfig::other_vector, 0},
        };
        std::vector<std::string> known;
        for (const Flag& flag : kFlags) known.push_back(flag.key);
        for (const Number& number : kNumbers) known.push_back(number.key);
        read_keys(table, "[network]", known, [&](const std::string& key, const toml::node& node) {
            for (const Flag& flag : kFlags) {
                if (key == flag.key) {
                    if (auto v = bool_of(node, "network." + key)) network.*flag.field = *v;
                }
            }
            for (const Number& number : kNumbers) {
                if (key == number.key) {
                    if (auto v = integer_in(node, "network." + key, number.low, 0xFF, true))
                        network.*number.field = static_cast<uint8_t>(*v);
                }
            }
        });
    }

    std::string source_;
    std::string base_directory_;
    std::string description_;
    std::optional<InputError> error_;
};

const EmbeddedMachineFile* find_embedded(const std::string& name) {
    size_t count = 0;
    const EmbeddedMachineFile* files = embedded_machine_files(count);
    for (size_t i = 0; i < count; ++i) {
        if (name == files[i].name) return &files[i];
    }
    return nullptr;
}

std::string embedded_source(const EmbeddedMachineFile& file) {
    return std::string("machines/") + file.name + ".toml";
}

// Reads a machine file over `base`: the keys it leaves out keep base's values.
MachineFileResult parse_over(const sim::MachineConfig& base, const std::string& text,
                             const std::string& source, const std::string& base_directory,
                             const std::string& name) {
    MachineFileResult result;
    result.config = base;
    result.config.name = name;
    if (const auto nesting = toml_nesting_problem(text)) {
        result.error = InputError{source, nesting->line, nesting->problem};
        return result;
    }
    toml::table root;
    try {
        root = toml::parse(text, source);
    } catch (const toml::parse_error& error) {
        result.error = InputError{source, static_cast<int>(error.source().begin.line),
                                  std::string(error.description())};
        return result;
    }
    MachineFileReader reader(source, base_directory);
    result.error = reader.read(root, result.config);
    result.description = reader.description();
    if (result.error) return result;
    // What only the whole description shows: ports that overlap, an adaptor
    // on a port that is not there.
    const std::string problem = sim::machine_config_problem(result.config);
    if (!problem.empty()) {
        int line = 0;
        const char* table = problem.rfind("pc.", 0) == 0 ? "pc" : "adaptor";
        if (const auto* node = root.get(table)) line = static_cast<int>(node->source().begin.line);
        result.error = InputError{source, line, problem};
    }
    return result;
}

}  // namespace

const sim::MachineConfig& default_machine_config() {
    // default.toml lists every key, so it is read over the description's
    // bare record; the build will not embed a set of files without it.
    static const sim::MachineConfig config = [] {
        const EmbeddedMachineFile* file = find_embedded("default");
        if (file == nullptr) return sim::MachineConfig{};
        const MachineFileResult result =
            parse_over(sim::MachineConfig{}, std::string(file->text, file->size),
                       embedded_source(*file), ".", file->name);
        return result.error ? sim::MachineConfig{} : result.config;
    }();
    return config;
}

MachineFileResult parse_machine_file(const std::string& text, const std::string& source,
                                     const std::string& base_directory, const std::string& name) {
    return parse_over(default_machine_config(), text, source, base_directory, name);
}

MachineFileResult load_builtin_machine(const std::string& name) {
    // Each embedded file is read once, when it is first asked for: the fuzz
    // targets and the tests ask for built-in machines over and over, and a
    // run of the program for one, whose start should not wait for the
    // parsing of all the others.
    size_t count = 0;
    const EmbeddedMachineFile* files = embedded_machine_files(count);
    static std::vector<std::optional<MachineFileResult>> machines(count);
    for (size_t i = 0; i < count; ++i) {
        if (name != files[i].name) continue;
        if (!machines[i]) {
            machines[i] = parse_machine_file(std::string(files[i].text, files[i].size),
                                             embedded_source(files[i]), ".", files[i].name);
        }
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
    if (directory.empty()) directory = ".";
    MachineFileResult result =
        parse_machine_file(file.contents, path, directory, location.stem().string());
    result.file_path = path;
    return result;
}

MachineFileResult resolve_machine(const std::string& name_or_file) {
    if (find_embedded(name_or_file) != nullptr) return load_builtin_machine(name_or_file);
    struct stat info {};
    const bool looks_like_path =
        name_or_file.find('/') != std::string::npos || name_or_file.find('.') != std::string::npos;
    if (::stat(name_or_file.c_str(), &info) == 0 || looks_like_path) {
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
