// The bounded formatter against the host's snprintf.
#include "console/format_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Holds format_text to the host's snprintf. Each call in EXPECT_AS_SNPRINTF is formatted by both,
// first with room to spare and then at each capacity up to a full fit. In the capacity loop both
// buffers start filled with '#' and are compared whole, so a byte written past the end shows up.
// Return values are checked separately because they differ when text is cut: snprintf gives the
// full length, format_text the number of characters kept. The later tests state their expected
// results directly.
constexpr uint16_t kRoomy = 128;

// Formats the same call with both and compares text and length, for a
// roomy buffer and for every capacity from 0 up to the text's length + 1,
// so that truncation is checked at every byte.
#define EXPECT_AS_SNPRINTF(...)                                                     \
    do {                                                                            \
        char expected[kRoomy];                                                      \
        const int full = std::snprintf(expected, sizeof expected, __VA_ARGS__);     \
        ASSERT_GE(full, 0);                                                         \
        char actual[kRoomy];                                                        \
        EXPECT_EQ(format_text(actual, kRoomy, __VA_ARGS__), full) << #__VA_ARGS__;  \
        EXPECT_STREQ(actual, expected) << #__VA_ARGS__;                             \
        for (uint16_t capacity = 0; capacity <= full + 1; ++capacity) {             \
            char want[kRoomy];                                                      \
            char got[kRoomy];                                                       \
            std::memset(want, '#', sizeof want);                                    \
            std::memset(got, '#', sizeof got);                                      \
            std::snprintf(want, capacity, __VA_ARGS__);                             \
            const uint16_t written = format_text(got, capacity, __VA_ARGS__);       \
            EXPECT_EQ(0, std::memcmp(got, want, sizeof want))                       \
                << #__VA_ARGS__ << " capacity " << capacity;                        \
            const int kept = capacity == 0 ? 0 : std::min<int>(full, capacity - 1); \
            EXPECT_EQ(written, kept) << #__VA_ARGS__ << " capacity " << capacity;   \
        }                                                                           \
    } while (0)

TEST(FormatText, ConversionsTheSystemUses) {
    EXPECT_AS_SNPRINTF("%d MHz", 33);
    EXPECT_AS_SNPRINTF("%d MHz", 0);
    EXPECT_AS_SNPRINTF("%d.%02d", 5, 0);
    EXPECT_AS_SNPRINTF("%d.%02d", 6, 22);
    EXPECT_AS_SNPRINTF("%d K", 640);
    EXPECT_AS_SNPRINTF("%04X", 0x278);
    EXPECT_AS_SNPRINTF("%04X", 0xBC);
    EXPECT_AS_SNPRINTF("%04X", 0xFFFF);
    EXPECT_AS_SNPRINTF("%02X%02X", 0x0A, 0xF5);
    EXPECT_AS_SNPRINTF("Serial No %06ld", 115203L);
    EXPECT_AS_SNPRINTF("Serial No %06ld", 42L);
    // Width 6 is a minimum, not a limit: all eight digits of 16777215 come out, while 42 becomes
    // 000042.
    EXPECT_AS_SNPRINTF("Serial No %06ld", 16777215L);
    EXPECT_AS_SNPRINTF("%d-%02d-%d", 21, 12, 1993);
    // FFFFh as a signed 16-bit number is -1, so the last field brings its own minus sign: 5-03--1.
    EXPECT_AS_SNPRINTF("%d-%02d-%d", 5, 3, static_cast<int16_t>(0xFFFF));
    EXPECT_AS_SNPRINTF("%s - %s", "Network", "None detected");
    EXPECT_AS_SNPRINTF("%s%s : Finished\n", "TARVIK Pocket", " 2.00");
    EXPECT_AS_SNPRINTF("%s %d Mhz", "8088", 5);
    EXPECT_AS_SNPRINTF("On LPT%d", 2);
    EXPECT_AS_SNPRINTF("%c%c", 'A', 0xE0);
    EXPECT_AS_SNPRINTF("100%% done");
    EXPECT_AS_SNPRINTF("%s", "");
    EXPECT_AS_SNPRINTF("no conversions at all");
}

TEST(FormatText, FlagsWidthsAndPrecisions) {
    EXPECT_AS_SNPRINTF("[%2d]", 7);
    EXPECT_AS_SNPRINTF("[%2d]", 123);
    EXPECT_AS_SNPRINTF("[%-5d]", -12);
    // The sign counts in the width and comes before the zeros: -42 in five places is -0042.
    EXPECT_AS_SNPRINTF("[%05d]", -42);
    EXPECT_AS_SNPRINTF("[%+d %+d % d]", 3, -3, 9);
    EXPECT_AS_SNPRINTF("[%.3d]", 5);
    // Precision gives at least three digits, then the width pads with spaces: three spaces and
    // 005.
    EXPECT_AS_SNPRINTF("[%6.3d]", 5);
    // Zero with precision 0 has no digits at all, so only the brackets remain.
    EXPECT_AS_SNPRINTF("[%.0d]", 0);
    EXPECT_AS_SNPRINTF("[%u]", 4000000000u);
    EXPECT_AS_SNPRINTF("[%x %X]", 0xBEEFu, 0xBEEFu);
    EXPECT_AS_SNPRINTF("[%lX]", 0xDEADBEEFUL);
    // The lowest 32-bit number has no positive counterpart in 32 bits, so a formatter cannot
    // simply negate it there and print the digits.
    EXPECT_AS_SNPRINTF("[%ld]", -2147483647L - 1);
    EXPECT_AS_SNPRINTF("[%d]", -2147483647 - 1);
    // An int handed to %hd and %hu on purpose: both cut it to 16 bits.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat"
#endif
    // 70000 - 65536 = 4464, which also fits a signed 16-bit number, so both forms print 4464.
    EXPECT_AS_SNPRINTF("[%hd]", 70000);
    EXPECT_AS_SNPRINTF("[%hu]", 70000);
#ifdef __clang__
#pragma clang diagnostic pop
#endif
    EXPECT_AS_SNPRINTF("[%8s|%-8s]", "ab", "cd");
    EXPECT_AS_SNPRINTF("[%.3s]", "abcdef");
    EXPECT_AS_SNPRINTF("[%3c|%-3c]", 'x', 'y');
}

TEST(FormatText, CapacityZeroWritesNothing) {
    char out[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(format_text(out, 0, "%d", 1234), 0);
    EXPECT_EQ(out[0], '#');
}

TEST(FormatText, CapacityOneWritesOnlyTheZero) {
    char out[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(format_text(out, 1, "%s", "text"), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], '#');
}

// There is no comparison with snprintf here, because the C standard leaves an unknown conversion
// undefined. Both %q and the lone % at the end are copied, so all five characters of the pattern
// come out.
TEST(FormatText, UnknownConversionIsWrittenAsItStands) {
    // Held in a variable: the compiler would reject the literal.
    const char* pattern = "a%qb%";
    char out[32];
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-security"
#endif
    EXPECT_EQ(format_text(out, sizeof out, pattern), 5);
#ifdef __clang__
#pragma clang diagnostic pop
#endif
    EXPECT_STREQ(out, "a%qb%");
}

TEST(FormatText, VaListFormIsTheSame) {
    auto through_v = [](char* out, uint16_t capacity, const char* pattern, ...) {
        va_list args;
        va_start(args, pattern);
        // The length is kept in a variable because va_end must run before the lambda returns.
        const uint16_t length = format_text_v(out, capacity, pattern, args);
        va_end(args);
        return length;
    };
    char out[32];
    EXPECT_EQ(through_v(out, sizeof out, "%s=%04X", "base", 0x378), 9);
    EXPECT_STREQ(out, "base=0378");
}

}  // namespace
