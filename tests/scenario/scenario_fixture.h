// Whole runs of the Linux program on a described machine with a key script,
// as a person would drive it, and the screens they leave.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/run.h"
#include "host/screen_snapshot.h"

namespace scenario {

// The attributes of the colour table and the black-and-white table that the
// menu's cells carry.
constexpr uint8_t kBackdropColour = 0x13;      // colour 12: cyan on blue
constexpr uint8_t kHeaderColour = 0x31;        // colour 5: blue on cyan
constexpr uint8_t kItemPlainColour = 0x4F;     // colour 8: white on red
constexpr uint8_t kItemSelectedColour = 0x4E;  // colour 9: yellow on red
constexpr uint8_t kPanelValueColour = 0x70;    // colour 7
constexpr uint8_t kPanelLabelColour = 0x74;    // colour 16
constexpr uint8_t kMonoNormal = 0x07;
constexpr uint8_t kMonoIntense = 0x0F;

constexpr uint8_t kBackdropShade = 0xB1;
constexpr uint8_t kDoubleTopLeft = 0xC9;
constexpr uint8_t kSingleTopLeft = 0xDA;

inline const char* closing_line() {
    return "TARVIK Pocket Network Adaptor. Diagnostics Utility, Version 2.00 : Finished\n ";
}

// The top-left corner of the box of menu item n (1-6).
struct ItemPlace {
    int row;
    int column;
};
inline ItemPlace item_place(int item) {
    const ItemPlace places[] = {{5, 8}, {5, 50}, {11, 8}, {11, 50}, {17, 8}, {17, 50}};
    return places[item - 1];
}

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvedia-scenario-XXXXXX";
        snap_dir_ = ::mkdtemp(pattern);
    }
    void TearDown() override { std::system(("rm -rf '" + snap_dir_ + "'").c_str()); }

    host::RunOutcome run(const std::string& machine, const std::string& keys,
                         std::vector<std::string> dos_arguments = {}) {
        host::HostOptions options;
        options.machine = machine;
        options.keys = keys;
        options.snap_dir = snap_dir_;
        options.dos_arguments = std::move(dos_arguments);
        return host::run_host(options);
    }

    // Writes `text` as the machine file `name`.toml beside the snapshots and
    // returns its path, for run().
    std::string write_machine_file(const std::string& name, const std::string& text) const {
        const std::string path = snap_dir_ + "/" + name + ".toml";
        std::ofstream(path) << text;
        return path;
    }

    // The snapshot of that name; fails the test when the run did not take it.
    static const host::ScreenSnapshot& snapshot(const host::RunOutcome& outcome,
                                                const std::string& name) {
        for (const host::NamedSnapshot& taken : outcome.snapshots) {
            if (taken.name == name) return taken.screen;
        }
        ADD_FAILURE() << "no snapshot " << name;
        static const host::ScreenSnapshot empty{};
        return empty;
    }

    // `length` characters from (row, column), as the code page bytes.
    static std::string text_at(const host::ScreenSnapshot& screen, int row, int column,
                               int length) {
        std::string text;
        for (int i = 0; i < length; ++i) {
            text += static_cast<char>(screen.character_at(row, column + i));
        }
        return text;
    }

    // True when every cell from (row, column) on for `length` cells has the
    // attribute.
    static bool attributes_are(const host::ScreenSnapshot& screen, int row, int column, int length,
                               uint8_t attribute) {
        for (int i = 0; i < length; ++i) {
            if (screen.attribute_at(row, column + i) != attribute) return false;
        }
        return true;
    }

    // The item drawn in the selected style (double frame), 0 when none or
    // more than one is.
    static int selected_item(const host::ScreenSnapshot& screen) {
        int selected = 0;
        for (int item = 1; item <= 6; ++item) {
            const ItemPlace place = item_place(item);
            if (screen.character_at(place.row, place.column) == kDoubleTopLeft) {
                if (selected != 0) return 0;
                selected = item;
            }
        }
        return selected;
    }

    std::string snap_dir_;
};

}  // namespace scenario
