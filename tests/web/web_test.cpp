/*
 * Checks the text form of stored settings in both directions: a value of each type must survive
 * encoding and decoding, and malformed text must decode to nothing.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/storage/setting_text.hpp"

namespace {

using engine::decodeSetting;
using engine::encodeSetting;
using engine::SettingValue;

TEST(SettingText, EveryTypeComesBackAsItWasWritten) {
    // The integer and float limits test the range, while "i:5" and "a:b\nc" test that a string
    // resembling an encoded value, or holding a colon or line break, stays a string.
    const SettingValue values[] = {0,
                                   -17,
                                   std::numeric_limits<int>::max(),
                                   std::numeric_limits<int>::min(),
                                   0.7f,
                                   -1e-30f,
                                   std::numeric_limits<float>::max(),
                                   std::string(),
                                   std::string("x 6"),
                                   std::string("i:5"),
                                   std::string("a:b\nc")};
    for (const SettingValue& v : values) {
        auto back = decodeSetting(encodeSetting(v));
        ASSERT_TRUE(back) << encodeSetting(v);
        EXPECT_EQ(*back, v) << encodeSetting(v);
    }
    EXPECT_EQ(encodeSetting(0.7f), "f:0.7");
}

TEST(SettingText, TextThatIsNoSettingReadsAsAbsent) {
    // The number must fill the whole rest of the text, fit its type and be finite.
    for (const char* text : {"", "i", "i:", "1", "x:1", "i:1.5", "i: 1", "i:+1", "i:99999999999",
                             "f:", "f:abc", "f:1e999", "f:nan", "f:inf", "I:1", "i1"})
        EXPECT_FALSE(decodeSetting(text)) << "'" << text << "'";
}

}  // namespace
