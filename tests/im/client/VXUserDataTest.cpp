/*
 * Checks how VXUserData is written as JSON text and read back from it. The tests build a record or
 * a JSON text by hand, run it through encode or decodeWithJsonString, and compare the parsed JSON
 * or the resulting optionals. They keep two states apart throughout: a part or field that is
 * absent, and one that is set but empty. Decoding is expected to be forgiving: unusable input
 * leaves a field, a part or the whole record absent and does not throw.
 */
#include "im/client/VXUserData.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace {

using nlohmann::json;

// Gives each field a different value, so that two swapped keys cannot go unnoticed. The parts are
// filled by position, so reordering the members of a part struct would move values to other keys.
VXUserData fullRecord() {
    VXUserData data;
    data.personalInfo = VXPersonalInfo{"王小明", "1", "1990-01-02", "36", "金工", "http://p/1.png", "备注"};
    data.accountInfo = VXAccountInfo{"xm", "小明", "u100"};
    data.contactInfo = VXContactInfo{"13800000000", "xm@example.com", "上海", "10001", "wb", "wx"};
    data.clientInfo = VXClientInfo{"WIFI", "46000", "10.3", "iOS", "x86_64", "Apple"};
    data.appVersion = "2.1.0";
    // Set but empty, which differs from absent: the key "extra" has to appear in the JSON with an
    // empty text.
    data.extra = "";
    return data;
}

TEST(VXUserDataTest, FullRecordEncodesEveryKeyAndReadsBackEqual) {
    VXUserData data = fullRecord();
    std::string text = data.encode();
    json expected = {
        {"personalInfo",
         {{"realName", "王小明"},
          {"sex", "1"},
          {"birthday", "1990-01-02"},
          {"age", "36"},
          {"job", "金工"},
          {"portraitUri", "http://p/1.png"},
          {"comment", "备注"}}},
        {"accountInfo", {{"userName", "xm"}, {"nickName", "小明"}, {"appUserId", "u100"}}},
        {"contactInfo",
         {{"tel", "13800000000"},
          {"email", "xm@example.com"},
          {"address", "上海"},
          {"qq", "10001"},
          {"weiBo", "wb"},
          {"weiXin", "wx"}}},
        {"clientInfo",
         {{"network", "WIFI"},
          {"carrier", "46000"},
          {"systemVersion", "10.3"},
          {"os", "iOS"},
          {"device", "x86_64"},
          {"mobilePhoneManufacturers", "Apple"}}},
        {"appVersion", "2.1.0"},
        {"extra", ""}};
    // Comparing parsed values keeps key order and spacing out of the test, while a missing or
    // surplus key still fails it.
    EXPECT_EQ(json::parse(text), expected);
    EXPECT_EQ(VXUserData::decodeWithJsonString(text), data);
}

TEST(VXUserDataTest, SetButEmptyPartIsWrittenAsEmptyObjectAndAbsentPartsNotAtAll) {
    VXUserData data;
    // The part has a value though none of its fields was filled, so it must come out as {} and
    // still be present after reading back.
    data.contactInfo = VXContactInfo{};
    EXPECT_EQ(json::parse(data.encode()), json::parse(R"({"contactInfo":{}})"));
    EXPECT_EQ(json::parse(VXUserData{}.encode()), json::object());

    VXUserData back = VXUserData::decodeWithJsonString(data.encode());
    ASSERT_TRUE(back.contactInfo.has_value());
    EXPECT_EQ(*back.contactInfo, VXContactInfo{});
    EXPECT_FALSE(back.personalInfo.has_value());
}

TEST(VXUserDataTest, TextThatIsNotUtf8IsEncodedWithReplacementCharacters) {
    VXUserData data;
    // The literal is split because a hex escape takes in all hex digits that follow, and "b" is
    // one. The byte 0xFF occurs nowhere in valid UTF-8, and nlohmann's dump throws on such a byte
    // unless told to replace it.
    data.extra = std::string("a\xff" "b");
    std::string text;
    ASSERT_NO_THROW(text = data.encode());
    // One bad byte turns into one U+FFFD, whose UTF-8 form is EF BF BD; the neighbouring letters
    // stay.
    EXPECT_EQ(VXUserData::decodeWithJsonString(text).extra, "a\xEF\xBF\xBD" "b");
}

struct EmptyCase {
    const char* what;
    std::optional<std::string> text;
};

TEST(VXUserDataTest, NoTextOrNoJsonObjectGivesTheEmptyRecord) {
    // The array wraps an object that would be readable alone, which shows that the top level
    // itself must be an object.
    const EmptyCase cases[] = {
        {"no text", std::nullopt},
        {"empty object", "{}"},
        {"not JSON", "personalInfo=1"},
        {"empty text", ""},
        {"array", R"([{"personalInfo":{}}])"},
        {"number", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VXUserData::decodeWithJsonString(c.text), VXUserData{});
    }
}

// A number in a text field is kept as its decimal text; any other non-text value leaves the
// field absent rather than putting something that is no text into it.
TEST(VXUserDataTest, FieldsHoldOnlyTextsOrTheDecimalTextOfNumbers) {
    VXUserData age = VXUserData::decodeWithJsonString(R"({"personalInfo":{"age":30}})");
    ASSERT_TRUE(age.personalInfo.has_value());
    EXPECT_EQ(age.personalInfo->age, "30");

    VXUserData contact = VXUserData::decodeWithJsonString(R"({"contactInfo":{"tel":[1],"email":null}})");
    ASSERT_TRUE(contact.contactInfo.has_value());
    EXPECT_FALSE(contact.contactInfo->tel.has_value());
    EXPECT_FALSE(contact.contactInfo->email.has_value());

    // One body mixes accepted and refused kinds, so a refused field must not disturb its
    // neighbours: 1.5 becomes "1.5" and -2 becomes "-2", while true, false and an object leave
    // their fields absent.
    VXUserData mixed = VXUserData::decodeWithJsonString(
        R"({"clientInfo":{"network":true,"carrier":{"a":1},"os":1.5,"device":-2},"appVersion":3,"extra":false})");
    ASSERT_TRUE(mixed.clientInfo.has_value());
    EXPECT_FALSE(mixed.clientInfo->network.has_value());
    EXPECT_FALSE(mixed.clientInfo->carrier.has_value());
    EXPECT_EQ(mixed.clientInfo->os, "1.5");
    EXPECT_EQ(mixed.clientInfo->device, "-2");
    EXPECT_EQ(mixed.appVersion, "3");
    EXPECT_FALSE(mixed.extra.has_value());
}

TEST(VXUserDataTest, PartKeyThatHoldsNoObjectLeavesThePartAbsent) {
    // A part of the wrong kind does not end the reading: appVersion, behind three unusable parts,
    // is still taken, and the empty object gives a present part.
    VXUserData data = VXUserData::decodeWithJsonString(
        R"({"personalInfo":"x","accountInfo":[],"contactInfo":null,"clientInfo":{},"appVersion":"1"})");
    EXPECT_FALSE(data.personalInfo.has_value());
    EXPECT_FALSE(data.accountInfo.has_value());
    EXPECT_FALSE(data.contactInfo.has_value());
    EXPECT_TRUE(data.clientInfo.has_value());
    EXPECT_EQ(data.appVersion, "1");
}

}  // namespace
