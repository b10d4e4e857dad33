// The host program's UTF-8 coder: every code point round-trips, and byte
// sequences that are not UTF-8 (overlong forms above all, which would let
// "\xC0\xAF" pass for '/') are refused.
#include "host/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

TEST(Utf8, EveryKindOfCodePointRoundTrips) {
    for (const char32_t code_point :
         {U'\0', U'A', U'\x7F', U'\x80', U'\u00E9', U'\u07FF', U'\u0800', U'\u2592', U'\uD7FF',
          U'\uE000', U'\uFFFD', U'\uFFFF', U'\U00010000', U'\U0001F600', U'\U0010FFFF'}) {
        std::string text;
        append_utf8(text, code_point);
        size_t i = 0;
        const auto decoded = next_utf8(text, i);
        ASSERT_TRUE(decoded) << std::hex << static_cast<uint32_t>(code_point);
        EXPECT_EQ(*decoded, code_point);
        EXPECT_EQ(i, text.size());
    }
}

TEST(Utf8, WhatIsNotUtf8IsRefusedOneByteAtATime) {
    const std::vector<std::string> bad = {
        "\x80",              // a continuation byte alone
        "\xBF",              //
        "\xC0\xAF",          // '/' in two bytes
        "\xC1\xBF",          // 7Fh in two bytes
        "\xE0\x80\xAF",      // '/' in three
        "\xE0\x9F\xBF",      // 7FFh in three
        "\xF0\x80\x80\xAF",  // '/' in four
        "\xF0\x8F\xBF\xBF",  // FFFFh in four
        "\xED\xA0\x80",      // the first surrogate
        "\xED\xBF\xBF",      // the last
        "\xF4\x90\x80\x80",  // 110000h
        "\xF8\x88\x80\x80\x80",
        "\xFF",
        "\xE2\x82",      // cut short
        "\xE2\x28\xA1",  // a lead whose second byte is no continuation
    };
    for (const std::string& text : bad) {
        size_t i = 0;
        EXPECT_FALSE(next_utf8(text, i)) << testing::PrintToString(text);
        EXPECT_EQ(i, 1u) << testing::PrintToString(text);
    }
    // After a bad byte the next character is read as it stands.
    const std::string mixed = "\xC0\xAF/";
    size_t i = 0;
    EXPECT_FALSE(next_utf8(mixed, i));
    EXPECT_FALSE(next_utf8(mixed, i));
    EXPECT_EQ(next_utf8(mixed, i), U'/');
}

}  // namespace
}  // namespace host
