// The adaptor data record: reading it out of the EEPROM, its check, the
// Adaptor Data status text, and the panel texts of its fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/text.h"
#include "eeprom/adaptor_record.h"
#include "eeprom/record_texts.h"
#include "eeprom/serial_eeprom.h"
#include "eeprom_fixture.h"
#include "platform/pc.h"
#include "shell/menu_state.h"
#include "shell/menu_status.h"
#include "support/builtin_machine.h"

namespace {

using namespace eeprom_test;

// Follows the record from EEPROM words to displayed text: loading and checking it, deriving the
// menu status from its serial bytes, and formatting single fields. The loading and status tests
// run on an EepromBench built from chosen words or a preset, and the code under test leaves its
// results in record_image, record_valid and menu_items[4].status, which are globals and not part
// of the bench. The field tests fill in an AdaptorRecord by hand and need no simulated PC. This
// marker is put in the status text beforehand to show whether a call wrote to it.
const char kUntouched[] = "untouched";

std::string status_text() {
    return menu_items[4].status;
}

// Words not listed stay zero, and a later pair for the same index wins. Each value holds the
// even-numbered record byte in its high half: {6, 0x0100} sets byte 12 to 01h and leaves byte 13
// zero.
sim::EepromWords words_with(std::initializer_list<std::pair<int, uint16_t>> set) {
    sim::EepromWords words{};
    for (const auto& [index, value] : set) words[index] = value;
    return words;
}

// An erased chip reads as all ones. That fails on byte 0 alone, and on the sum too: 63 words of
// FFFFh add up to FFC1h in sixteen bits, not FFFFh.
sim::EepromWords blank_words() {
    sim::EepromWords words;
    words.fill(0xFFFF);
    return words;
}

// To pass, byte 0 must be zero, words 0 to 62 must add up to word 63 modulo 10000h, and the record
// must not be all zero. FFFFh + 0001h wraps to 0, so word 63 = 0 is accepted there although the
// same word in an all-zero record is not.
TEST(CheckRecord, ValidityByPresenceByteAndChecksum) {
    struct Case {
        const char* name;
        sim::EepromWords words;
        uint8_t valid;
    };
    const Case cases[] = {
        // What a chip with its data output stuck low reads as: the sum
        // matches, but no adaptor ships with it.
        {"all zero", words_with({}), 0},
        {"only the checksum word set", words_with({{63, 0x0001}}), 0},
        {"only word 62 and the checksum", words_with({{62, 0x0001}, {63, 0x0001}}), 1},
        {"word 0 = 0054h, word 63 = 0054h", words_with({{0, 0x0054}, {63, 0x0054}}), 1},
        {"word 0 = 0054h, word 63 = 0055h", words_with({{0, 0x0054}, {63, 0x0055}}), 0},
        {"sum 10000h wraps to word 63 = 0", words_with({{1, 0xFFFF}, {2, 0x0001}}), 1},
        {"sum 10000h against word 63 = 1", words_with({{1, 0xFFFF}, {2, 0x0001}, {63, 1}}), 0},
        {"byte 0 = 01h, checksum matching", words_with({{0, 0x0100}, {63, 0x0100}}), 0},
        {"blank chip", blank_words(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop so that its destructor detaches this machine before the next case
        // attaches another.
        EepromBench bench(machine_with_eeprom(c.words));
        copy_text(menu_items[4].status, kStatusTextSize, kUntouched);
        record_valid = c.valid == 1 ? 0 : 1;  // the check must overwrite it
        EXPECT_EQ(check_record_for_menu(), c.valid);
        EXPECT_EQ(record_valid, c.valid);
        // The check writes the status only on failure; a good record leaves the marker standing.
        EXPECT_EQ(status_text(), c.valid == 1 ? kUntouched : "No EEPROM data");
        // The image must match the chip for rejected records as well, since loading does not
        // depend on the verdict. The int cast makes a failure print the index as a number, not a
        // character.
        for (uint8_t i = 0; i < kRecordWords; ++i) {
            ASSERT_EQ(record_word(record_image, i), c.words[i]) << int(i);
        }
    }
}

TEST(CheckRecord, FactoryRecordsOfBothTypesPassAndTheCorruptPresetFails) {
    for (const char* name : {"default", "type2", "corrupt-eeprom", "blank-eeprom"}) {
        EepromBench bench(test_support::preset(name));
        const bool good = std::string(name) == "default" || std::string(name) == "type2";
        EXPECT_EQ(check_record(), good ? 1 : 0) << name;
    }
}

// Register traffic may leave chip select and a data bit on the data lines;
// the READ thrown away at the start absorbs the misaligned first exchange.
TEST(LoadRecord, ReadsAddressZeroOnceMoreFirstAndSurvivesRegisterTraffic) {
    EepromBench bench(test_support::preset("default"));
    // Copied because eeprom() returns a reference, and the comparison needs the words as they were
    // before the read.
    const sim::EepromWords expected = bench.eeprom();
    // Bit 1 is chip select and bit 0 the data-in level. The write comes before start_trace, so the
    // decoded trace holds nothing but what load_record sends.
    outb(kLpt1, 0x03);
    std::vector<PortAccess>& trace = bench.start_trace();
    load_record();
    const std::vector<Instruction> sent = decode_instructions(trace);
    // One extra READ plus 64 for the record. From there sent[i] carries address i - 1, so sent[1]
    // reads word 0 and sent[64] reads word 63.
    ASSERT_EQ(sent.size(), 65u);
    EXPECT_EQ(sent[0].address, 0);
    for (size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].kind, 'R');
        EXPECT_EQ(sent[i].address, i - 1);
    }
    for (uint8_t i = 0; i < kRecordWords; ++i) {
        EXPECT_EQ(record_word(record_image, i), expected[i]) << int(i);
    }
}

// A chip left write-enabled (its closing EWDS lost, say to a cable pulled
// mid-correction) with chip select and data bit 0 still on the lines from
// register traffic: the record read must not erase anything.
TEST(LoadRecord, AWriteEnabledChipKeepsEveryWordThroughTheRead) {
    // 07h raises bit 2 as well as the chip select and data-in bits of 03h.
    for (const uint8_t lines : {0x03, 0x07}) {
        EepromBench bench(test_support::preset("default"));
        const sim::EepromWords before = bench.eeprom();
        eeprom_write_enable();
        interrupts_on();
        outb(kLpt1, lines);
        EXPECT_EQ(check_record(), 1) << int(lines);
        // Let any programming cycle the chip might have started run out.
        bench.machine().spend_cycles(uint64_t{33000} * 20);
        // Compares the chip's own words, not record_image: a correct image would not show that a
        // word was changed after it had been read.
        EXPECT_EQ(bench.eeprom(), before) << int(lines);
    }
}

// The serial number is the low byte of word 6 followed by word 7, printed with at least six
// digits: 01h and C203h give 1C203h = 115203. Bytes 0 and 12 must both be zero, or the status says
// there is no data.
TEST(DecodeRecord, SerialStatusFromBytesThirteenToFifteen) {
    struct Case {
        const char* name;
        sim::EepromWords words;
        const char* status;
    };
    const Case cases[] = {
        {"all zero", words_with({}), "Serial No 000000"},
        {"115203", words_with({{0, 0x0054}, {6, 0x0001}, {7, 0xC203}}), "Serial No 115203"},
        {"largest", words_with({{6, 0x00FF}, {7, 0xFFFF}}), "Serial No 16777215"},
        {"byte 12 set", words_with({{6, 0x0100}, {7, 0x0007}}), "No EEPROM data"},
        {"byte 0 set", words_with({{0, 0x0100}, {7, 0x0007}}), "No EEPROM data"},
        // The checksum is not looked at.
        {"bad checksum", words_with({{7, 0x0007}, {63, 0x1234}}), "Serial No 000007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EepromBench bench(machine_with_eeprom(c.words));
        record_valid = 1;
        decode_record_for_menu();
        EXPECT_EQ(status_text(), c.status);
        EXPECT_EQ(record_valid, 1);
        // Nothing has loaded the record before the decode in this test, so a match shows that the
        // decode reads the chip itself.
        EXPECT_EQ(record_word(record_image, 7), c.words[7]);
    }
}

// Where both run, the one that runs last decides the status text: a record
// that passes the check but has byte 12 set.
TEST(DecodeRecord, ValidRecordWithByteTwelveSet) {
    // Word 6 = 0100h puts 01h in byte 12 and makes the sum 0100h, equal to word 63. The check
    // looks at byte 0 and the sum, so it passes; the decode also looks at byte 12 and refuses.
    EepromBench bench(machine_with_eeprom(words_with({{6, 0x0100}, {63, 0x0100}})));
    copy_text(menu_items[4].status, kStatusTextSize, kUntouched);
    EXPECT_EQ(check_record_for_menu(), 1);
    EXPECT_EQ(status_text(), kUntouched);
    decode_record_for_menu();
    EXPECT_EQ(status_text(), "No EEPROM data");
}

// --- Field texts ----------------------------------------------------------------

std::string text_of(void (*format)(const AdaptorRecord&, char*), const AdaptorRecord& record) {
    // The eight spare bytes catch a slightly overlong text so that the length check can report it.
    // Filling with '#' means a closing zero has to come from the formatter.
    char out[kFieldTextSize + 8];
    std::memset(out, '#', sizeof out);
    format(record, out);
    EXPECT_LT(std::strlen(out), size_t{kFieldTextSize});
    return out;
}

TEST(RecordTexts, AllZeroRecord) {
    const AdaptorRecord zero{};
    EXPECT_EQ(text_of(format_user_name, zero), "Not set");
    EXPECT_EQ(text_of(format_company_name, zero), "Not set");
    EXPECT_EQ(text_of(format_manufacture_date, zero), "Invalid setting");
    EXPECT_EQ(text_of(format_model_number, zero), "0.00");
    EXPECT_EQ(text_of(format_serial_number, zero), "000000");
    char address[kHexAddressSize];
    format_hex_address(zero.ethernet_address, address);
    EXPECT_STREQ(address, "000000000000");
}

// Day must be 1 to 31 and month 1 to 12, each judged alone, so 31-02 is accepted. The month is
// padded to two digits, the day is not, and the year prints as a signed sixteen-bit number: FFFFh
// becomes -1, hence "31-12--1".
TEST(RecordTexts, ManufactureDateLimits) {
    struct Case {
        uint8_t day, month;
        uint16_t year;
        const char* text;
    };
    const Case cases[] = {
        {21, 12, 1993, "21-12-1993"},    {5, 3, 1994, "5-03-1994"},
        {31, 2, 1993, "31-02-1993"},     {1, 1, 0, "1-01-0"},
        {0, 5, 1993, "Invalid setting"}, {32, 5, 1993, "Invalid setting"},
        {5, 0, 1993, "Invalid setting"}, {5, 13, 1993, "Invalid setting"},
        {31, 12, 0xFFFF, "31-12--1"},    {9, 9, 0x8000, "9-09--32768"},
    };
    for (const Case& c : cases) {
        AdaptorRecord record{};
        record.manufacture_day = c.day;
        record.manufacture_month = c.month;
        // The year is stored high byte first: 1993 = 07C9h goes in as 07h, C9h.
        record.manufacture_year[0] = static_cast<uint8_t>(c.year >> 8);
        record.manufacture_year[1] = static_cast<uint8_t>(c.year & 0xFF);
        EXPECT_EQ(text_of(format_manufacture_date, record), c.text);
    }
}

TEST(RecordTexts, NamesStopAtTheirZeroOrTwentyCharacters) {
    AdaptorRecord record{};
    std::memcpy(record.user_name, "ABCDEFGHIJKLMNOPQRST", 20);  // no zero byte
    // Non-zero filler, so a formatter that ran on into these bytes would return a longer text and
    // fail.
    std::memset(record.reserved, 'x', sizeof record.reserved);
    // Eleven bytes are the ten characters and their closing zero.
    std::memcpy(record.company_name, "Tarvik Ltd", 11);
    EXPECT_EQ(text_of(format_user_name, record), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(text_of(format_company_name, record), "Tarvik Ltd");
    // A zero first byte means no name, whatever follows.
    record.user_name[0] = 0;
    EXPECT_EQ(text_of(format_user_name, record), "Not set");
}

// The minor number is padded to two digits but not cut to them: 5 gives "05" and 100 gives "100".
// A non-zero first serial byte is ignored here, whereas decode_record_for_menu rejects a record
// that has one.
TEST(RecordTexts, ModelAndSerialNumbers) {
    struct Case {
        uint8_t major, minor;
        uint8_t serial[4];
        const char* model;
        const char* serial_text;
    };
    const Case cases[] = {
        {1, 0, {0x00, 0x0F, 0x42, 0x3F}, "1.00", "999999"},
        {2, 5, {0x00, 0x00, 0x00, 0x07}, "2.05", "000007"},
        {255, 99, {0x00, 0x01, 0xC2, 0x03}, "255.99", "115203"},
        // Byte 12 is not part of the panel's number.
        {0, 100, {0xFF, 0xFF, 0xFF, 0xFF}, "0.100", "16777215"},
    };
    for (const Case& c : cases) {
        AdaptorRecord record{};
        record.model_major = c.major;
        record.model_minor = c.minor;
        std::memcpy(record.serial_number, c.serial, 4);
        EXPECT_EQ(text_of(format_model_number, record), c.model);
        EXPECT_EQ(text_of(format_serial_number, record), c.serial_text);
    }
}

TEST(RecordTexts, HexAddressAndPackedPairs) {
    struct Case {
        uint8_t bytes[6];
        const char* text;
    };
    const Case cases[] = {
        {{0x00, 0x54, 0x56, 0x11, 0x52, 0x03}, "005456115203"},
        {{0xFF, 0x0A, 0x00, 0x00, 0x00, 0x01}, "FF0A00000001"},
        {{0xAB, 0xCD, 0xEF, 0x98, 0x76, 0x10}, "ABCDEF987610"},
    };
    for (const Case& c : cases) {
        char out[kHexAddressSize + 2] = {'#', '#', '#', '#', '#', '#', '#', '#',
                                         '#', '#', '#', '#', '#', '#', '#'};
        format_hex_address(c.bytes, out);
        EXPECT_STREQ(out, c.text);
        // Twelve digits and the closing zero fill out[0] to out[12], so a changed out[13] means
        // the formatter wrote too far.
        EXPECT_EQ(out[13], '#');
    }
    // The result is the high digit times ten plus the low digit, with no check that either is
    // below ten: FFh gives 150 + 15 = 165 and 1Ah gives 10 + 10 = 20.
    EXPECT_EQ(bcd_pair_value(0x52), 52);
    EXPECT_EQ(bcd_pair_value(0x99), 99);
    EXPECT_EQ(bcd_pair_value(0x00), 0);
    EXPECT_EQ(bcd_pair_value(0xFF), 165);
    EXPECT_EQ(bcd_pair_value(0x1A), 20);
}

}  // namespace
