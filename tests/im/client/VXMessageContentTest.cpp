/*
 * Checks how message contents are decoded from and encoded to JSON, and how the registry picks the
 * class for a type name. On the way in, a type name and an optional body go to the shared mapper,
 * which creates the registered class and lets it decode; an object body is read field by field
 * through VXDictionary, other text is kept raw. Probe contents defined here make those rules
 * visible apart from the real message types. The mapper is state shared by the whole process, and
 * several tests need it empty at the start because they expect a first registration to succeed or
 * count the entries.
 */
#include "im/client/VXMessageContent.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "im/client/VXBuiltInMessageContents.h"
#include "im/client/VXDictionary.h"
#include "im/client/VXMessageMapper.h"
#include "platform/base/Reset.h"

namespace {

// A content that reads each kind of field the decoders use, so that the body rules can be
// checked on their own: a text, a number read as a number, a number read with the numeric
// conversion (digits in a text count), a double, and a flag.
class ProbeMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(ProbeMessage)
  public:
    static std::string getObjectName() { return "Test:Probe"; }

    // The two optionals tell an absent or unusable value from a real one; the plain fields below
    // cannot, and end up as 0 or false instead.
    std::optional<std::string> title;
    std::optional<int32_t> count;
    int64_t size = 0;
    int32_t width = 0;
    double ratio = 0;
    bool flag = false;

    // Writes the title and the sender block only, so count, size, ratio and flag do not survive a
    // round trip through this class.
    [[nodiscard]] std::optional<std::string> encode() const override {
        nlohmann::json body = nlohmann::json::object();
        // An absent title leaves the key out altogether; no null is written.
        if (title) body["title"] = *title;
        encodeUserInfo(body);
        return jsonData(body);
    }

    // The callback runs only when the body is a JSON object. It then assigns every field, so a key
    // missing from the new body clears what an earlier decode had set, while an unreadable body
    // leaves the fields as they were.
    void decodeWithData(const std::optional<std::string>& data) override {
        decodeBody(data, [this](const VXDictionary& body) {
            title = body.stringObjectForKey("title");
            count = body.int32ForKey("count");
            size = body.integerValueForKey("size");
            // Reads "size" on purpose, the same key as the line above: one body then checks the
            // 64-bit and the 32-bit conversion together. For 1e30, size becomes the int64 maximum
            // and width the int32 maximum.
            width = body.intValueForKey("size");
            ratio = body.doubleValueForKey("ratio");
            flag = body.numberIsTrueForKey("flag");
        });
    }
};

// Claims the same object name as ProbeMessage, to serve as the loser when both are registered.
class OtherProbeMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(OtherProbeMessage)
  public:
    static std::string getObjectName() { return "Test:Probe"; }
};

// Takes the full path through the mapper. The result of the registration is ignored, since it is
// false whenever the name is already taken, as on a second call within one test. If another class
// held the name, the cast would give null.
std::shared_ptr<ProbeMessage> decodeProbe(const std::optional<std::string>& body) {
    auto& mapper = VXMessageMapper::sharedMapper();
    mapper.registerMessageType<ProbeMessage>();
    return std::dynamic_pointer_cast<ProbeMessage>(
        mapper.messageContentWithTypeIdentifier("Test:Probe", body));
}

// --- Bodies that are not a JSON object ---------------------------------------------------

struct RawBodyCase {
    // Also becomes the suffix of the test name, so it must be unique within the suite and use only
    // letters, digits or underscores.
    const char* name;
    std::string body;
    // Prints the name, which keeps bytes that are not UTF-8 and hundreds of brackets out of the
    // test output.
    friend void PrintTo(const RawBodyCase& c, std::ostream* os) { *os << c.name; }
};

class VXMessageContentRawBodyTest : public ::testing::TestWithParam<RawBodyCase> {};

// A body is taken as a whole or not at all: "CutShort" starts with a readable title, yet none may
// be set.
TEST_P(VXMessageContentRawBodyTest, KeepsTheBodyAndSetsNoField) {
    auto probe = decodeProbe(GetParam().body);
    ASSERT_NE(probe, nullptr);
    // The kept text must equal the input byte for byte, including the invalid bytes of "NotUtf8".
    EXPECT_EQ(probe->rawJSONData, GetParam().body);
    EXPECT_FALSE(probe->title.has_value());
    EXPECT_FALSE(probe->count.has_value());
    EXPECT_EQ(probe->size, 0);
    EXPECT_EQ(probe->senderUserInfo, nullptr);
}

// "TooDeepInsideAnObject" is well-formed JSON with an object at its root, but the 300 nested
// arrays under "x" make the whole body count as unreadable, title included. "Empty" is a present
// body of length zero and is kept as such, unlike a missing body.
INSTANTIATE_TEST_SUITE_P(
    Bodies, VXMessageContentRawBodyTest,
    ::testing::Values(RawBodyCase{"NotJson", "title: hello"}, RawBodyCase{"Empty", ""},
                      RawBodyCase{"Array", R"([{"title":"a"}])"}, RawBodyCase{"Text", R"("title")"},
                      RawBodyCase{"Number", "12"}, RawBodyCase{"Null", "null"},
                      RawBodyCase{"CutShort", R"({"title":"a")"},
                      RawBodyCase{"NotUtf8", std::string("{\"title\":\"\xff\xfe\"}")},
                      RawBodyCase{"TooDeep", std::string(300, '[') + std::string(300, ']')},
                      RawBodyCase{"TooDeepInsideAnObject", R"({"title":"a","x":)" + std::string(300, '[') +
                                                               std::string(300, ']') + "}"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without data the decoder returns early and does not even clear the raw text of an earlier body.
TEST(VXMessageContentDecodeTest, NoDataChangesNothing) {
    ProbeMessage probe;
    probe.title = "kept";
    probe.rawJSONData = "earlier";
    probe.decodeWithData(std::nullopt);
    EXPECT_EQ(probe.title, "kept");
    EXPECT_EQ(probe.rawJSONData, "earlier");
}

// The raw text marks a body that could not be read as an object; once the fields have been read,
// no copy is kept.
TEST(VXMessageContentDecodeTest, AnObjectBodyIsNotKeptRaw) {
    auto probe = decodeProbe(R"({"title":"a"})");
    EXPECT_EQ(probe->title, "a");
    EXPECT_FALSE(probe->rawJSONData.has_value());
}

// Decodes straight into an existing probe, because the mapper would create a new one with no
// earlier fields to lose.
TEST(VXMessageContentDecodeTest, AnUnreadableBodyLeavesEarlierFieldsAlone) {
    ProbeMessage probe;
    probe.title = "kept";
    probe.decodeWithData(std::string("[]"));
    EXPECT_EQ(probe.title, "kept");
    EXPECT_EQ(probe.rawJSONData, "[]");
}

// --- Values of the wrong type, digits as text ---------------------------------------------

struct FieldCase {
    // The cases below fill this by position: name, body, then the expected title, count, size,
    // width, ratio and flag. Size and width both come from the body's "size" key.
    const char* name;
    const char* body;
    std::optional<std::string> title;
    std::optional<int32_t> count;
    int64_t size;
    int32_t width;
    double ratio;
    bool flag;
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.body; }
};

class VXMessageContentFieldTest : public ::testing::TestWithParam<FieldCase> {};

// Every body here is a JSON object, so a value of the wrong type affects only its own field and
// never turns the body into a raw one.
TEST_P(VXMessageContentFieldTest, ReadsEachKeyByItsType) {
    const FieldCase& c = GetParam();
    auto probe = decodeProbe(std::string(c.body));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->title, c.title);
    EXPECT_EQ(probe->count, c.count);
    EXPECT_EQ(probe->size, c.size);
    EXPECT_EQ(probe->width, c.width);
    EXPECT_DOUBLE_EQ(probe->ratio, c.ratio);
    EXPECT_EQ(probe->flag, c.flag);
    EXPECT_FALSE(probe->rawJSONData.has_value());
}

// Expected results of clamping. Plain casts would go wrong: 18446744073709551615 would turn into
// -1 as an int64, narrowing the int64 maximum to 32 bits would also give -1, and converting an
// out-of-range double is undefined behaviour.
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();

// Text is converted for size and ratio but not for count, so "7" leaves count absent. The
// conversion skips leading blanks and stops at the first character that does not fit: "  -42px"
// gives -42 and " -0.25e1x" gives -2.5. Fractions are cut toward zero, so -3.7 becomes -3 and not
// -4. Booleans count as the numbers 1 and 0, but the text "true" is no flag. A title given as an
// object becomes its JSON text, while an array, a number or a boolean leaves it absent.
INSTANTIATE_TEST_SUITE_P(
    Bodies, VXMessageContentFieldTest,
    ::testing::Values(
        FieldCase{"AllOfTheirType", R"({"title":"t","count":7,"size":12,"ratio":0.5,"flag":true})", "t", 7,
                  12, 12, 0.5, true},
        FieldCase{"EmptyObject", "{}", std::nullopt, std::nullopt, 0, 0, 0, false},
        FieldCase{"NullEverywhere", R"({"title":null,"count":null,"size":null,"ratio":null,"flag":null})",
                  std::nullopt, std::nullopt, 0, 0, 0, false},
        FieldCase{"NumberUnderTextKey", R"({"title":12})", std::nullopt, std::nullopt, 0, 0, 0, false},
        FieldCase{"ArrayUnderTextKey", R"({"title":["a"]})", std::nullopt, std::nullopt, 0, 0, 0, false},
        FieldCase{"BooleanUnderTextKey", R"({"title":true})", std::nullopt, std::nullopt, 0, 0, 0, false},
        FieldCase{"ObjectUnderTextKeyIsItsJson", R"({"title":{"a":[1,"b"]}})", R"({"a":[1,"b"]})",
                  std::nullopt, 0, 0, 0, false},
        FieldCase{"EmptyText", R"({"title":""})", "", std::nullopt, 0, 0, 0, false},
        FieldCase{"DigitsWhereANumberIsRead", R"({"count":"7"})", std::nullopt, std::nullopt, 0, 0, 0, false},
        FieldCase{"DigitsWhereNumbersAreConverted", R"({"size":"12","ratio":"2.5"})", std::nullopt,
                  std::nullopt, 12, 12, 2.5, false},
        FieldCase{"DigitsWithBlanksSignAndTail", R"({"size":"  -42px","ratio":" -0.25e1x"})", std::nullopt,
                  std::nullopt, -42, -42, -2.5, false},
        FieldCase{"TextWithoutDigits", R"({"size":"abc","ratio":"x1"})", std::nullopt, std::nullopt, 0, 0, 0,
                  false},
        FieldCase{"ContainerWhereANumberIsRead", R"({"count":[1],"size":{"a":1},"ratio":[2]})", std::nullopt,
                  std::nullopt, 0, 0, 0, false},
        FieldCase{"FractionsTruncate", R"({"count":7.9,"size":-3.7})", std::nullopt, 7, -3, -3, 0, false},
        FieldCase{"BooleansAreNumbers", R"({"count":true,"size":false})", std::nullopt, 1, 0, 0, 0, false},
        FieldCase{"HugeNumbersClamp", R"({"count":1e30,"size":1e30})", std::nullopt, kInt32Max, kInt64Max,
                  kInt32Max, 0, false},
        FieldCase{"HugeNegativeNumbersClamp", R"({"count":-1e30,"size":-99999999999999999999})", std::nullopt,
                  kInt32Min, kInt64Min, kInt32Min, 0, false},
        FieldCase{"HugeUnsignedClamps", R"({"count":18446744073709551615,"size":18446744073709551615})",
                  std::nullopt, kInt32Max, kInt64Max, kInt32Max, 0, false},
        FieldCase{"HugeDigitsClamp", R"({"size":"99999999999999999999999"})", std::nullopt, std::nullopt,
                  kInt64Max, kInt32Max, 0, false},
        FieldCase{"NonZeroNumberIsTrue", R"({"flag":-2})", std::nullopt, std::nullopt, 0, 0, 0, true},
        FieldCase{"ZeroIsFalse", R"({"flag":0})", std::nullopt, std::nullopt, 0, 0, 0, false},
        FieldCase{"TextIsNotAFlag", R"({"flag":"true"})", std::nullopt, std::nullopt, 0, 0, 0, false},
        FieldCase{"UnknownKeysIgnored", R"({"other":1,"title":"t"})", "t", std::nullopt, 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Arrays, text and null are refused when the reader is created, so code holding a reader can rely
// on an object underneath. A json value built with no arguments is null, which the last line
// checks.
TEST(VXDictionaryTest, WrapsOnlyObjects) {
    EXPECT_TRUE(VXDictionary::initWithDictionary(nlohmann::json::object()).has_value());
    EXPECT_FALSE(VXDictionary::initWithDictionary(nlohmann::json::array()).has_value());
    EXPECT_FALSE(VXDictionary::initWithDictionary(nlohmann::json("text")).has_value());
    EXPECT_FALSE(VXDictionary::initWithDictionary(nlohmann::json()).has_value());
}

TEST(VXDictionaryTest, ObjectForKeyGivesTheValueUnchanged) {
    auto body = nlohmann::json::parse(R"({"a":[1,2],"n":null})");
    auto reader = VXDictionary::initWithDictionary(body);
    ASSERT_TRUE(reader);
    ASSERT_NE(reader->objectForKey("a"), nullptr);
    EXPECT_EQ(*reader->objectForKey("a"), nlohmann::json::array({1, 2}));
    // A key holding null gives a pointer to a null value, while a missing key gives a null
    // pointer. Callers that treat both alike have to test for both.
    ASSERT_NE(reader->objectForKey("n"), nullptr);
    EXPECT_TRUE(reader->objectForKey("n")->is_null());
    EXPECT_EQ(reader->objectForKey("missing"), nullptr);
    // The number lookup answers null for a key that exists but holds another type, here an array.
    EXPECT_EQ(reader->numberObjectForKey("a"), nullptr);
}

// --- The sender block ---------------------------------------------------------------------

struct UserCase {
    const char* name;
    const char* body;
    // Expected sender; nullopt: the sender set before decoding stays.
    std::optional<VXUserInfo> sender;
    friend void PrintTo(const UserCase& c, std::ostream* os) { *os << c.body; }
};

class VXMessageContentUserTest : public ::testing::TestWithParam<UserCase> {};

// A sender is set before decoding, so the test can tell a block that replaces it from one that is
// ignored.
TEST_P(VXMessageContentUserTest, ReadsTheSenderBlock) {
    auto earlier = std::make_shared<VXUserInfo>("earlier", "Earlier", "earlier.png");
    ProbeMessage probe;
    probe.senderUserInfo = earlier;
    probe.decodeWithData(std::string(GetParam().body));
    ASSERT_NE(probe.senderUserInfo, nullptr);
    if (GetParam().sender) {
        EXPECT_EQ(*probe.senderUserInfo, *GetParam().sender);
    } else {
        // Compares pointers, so the very object set before must still be there; an equal copy
        // would fail.
        EXPECT_EQ(probe.senderUserInfo, earlier);
    }
}

// Any object under "user" replaces the sender, even an empty one, which gives a sender with no
// values. Text, an array, null or a missing key leaves the old sender alone. Inside the block
// "portrait" is preferred, with "icon" used when it is null or absent, and wrong types read as
// absent: an id of 42 is not turned into text.
INSTANTIATE_TEST_SUITE_P(
    Blocks, VXMessageContentUserTest,
    ::testing::Values(UserCase{"IdAndIconOnly", R"({"user":{"id":"u1","icon":"http://i/1.png"}})",
                               VXUserInfo("u1", std::nullopt, "http://i/1.png")},
                      UserCase{"PortraitWinsOverIcon",
                               R"({"user":{"id":"u1","name":"Ann","portrait":"p.png","icon":"i.png"}})",
                               VXUserInfo("u1", "Ann", "p.png")},
                      UserCase{"NullPortraitFallsBackToIcon", R"({"user":{"portrait":null,"icon":"i.png"}})",
                               VXUserInfo(std::nullopt, std::nullopt, "i.png")},
                      UserCase{"WrongTypesReadAsAbsent", R"({"user":{"id":42,"name":["a"],"icon":false}})",
                               VXUserInfo(std::nullopt, std::nullopt, std::nullopt)},
                      UserCase{"EmptyBlockGivesAnEmptySender", R"({"user":{}})", VXUserInfo()},
                      UserCase{"BlockIsText", R"({"user":"u1"})", std::nullopt},
                      UserCase{"BlockIsArray", R"({"user":[{"id":"u1"}]})", std::nullopt},
                      UserCase{"BlockIsNull", R"({"user":null})", std::nullopt},
                      UserCase{"NoBlock", R"({"title":"t"})", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Encoding writes the portrait under "icon" and never under "portrait", so the round trip works
// only because decoding falls back to "icon".
TEST(VXMessageContentUserTest, TheWrittenBlockReadsBackWithItsPortraitFromIcon) {
    ProbeMessage written;
    written.title = "t";
    written.senderUserInfo = std::make_shared<VXUserInfo>("u1", "Ann", "p.png");
    auto body = written.encode();
    ASSERT_TRUE(body);
    // Both sides are parsed before comparing, so the order of keys in the written text does not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(*body),
              nlohmann::json::parse(R"({"title":"t","user":{"id":"u1","name":"Ann","icon":"p.png"}})"));
    auto read = decodeProbe(body);
    ASSERT_NE(read->senderUserInfo, nullptr);
    EXPECT_EQ(*read->senderUserInfo, *written.senderUserInfo);
}

TEST(VXMessageContentUserTest, WritesOnlyThePresentValuesAndNoBlockWithoutSender) {
    ProbeMessage written;
    // Without a title or a sender the result is still a body, an empty object, and not nullopt.
    EXPECT_EQ(nlohmann::json::parse(*written.encode()), nlohmann::json::object());
    // The block carries the stored name, not the "user<ID>" stand-in of the getter.
    written.senderUserInfo = std::make_shared<VXUserInfo>("u1", std::nullopt, std::nullopt);
    EXPECT_EQ(nlohmann::json::parse(*written.encode()), nlohmann::json::parse(R"({"user":{"id":"u1"}})"));
    // An empty sender is written as an empty block, which reads back as an empty sender; that
    // keeps it distinct from having no sender at all.
    written.senderUserInfo = std::make_shared<VXUserInfo>();
    EXPECT_EQ(nlohmann::json::parse(*written.encode()), nlohmann::json::parse(R"({"user":{}})"));
}

TEST(VXMessageContentEncodeTest, TextThatIsNotUtf8GoesOutReplaced) {
    ProbeMessage written;
    // The "b" is a separate literal because a hex escape takes in all hex digits that follow, so
    // "\xffb" would be read as one escape. The expected text below is split for the same reason.
    written.title = std::string("a\xff") + "b";
    std::optional<std::string> body;
    // The JSON library throws by default when it writes text that is not valid UTF-8. The encoder
    // has to replace the bad byte with U+FFFD instead, whose three bytes EF BF BD then appear
    // between "a" and "b".
    EXPECT_NO_THROW(body = written.encode());
    ASSERT_TRUE(body);
    auto read = decodeProbe(body);
    EXPECT_EQ(read->title,
              "a\xEF\xBF\xBD"
              "b");
}

// --- The base class and the placeholder ---------------------------------------------------

struct PlainContentCase {
    // Used as the test name suffix too, so it follows the same naming rules as in the other
    // suites.
    const char* name;
    VXMessageContentClass cls;
    const char* objectName;
    VXMessagePersistent flag;
    friend void PrintTo(const PlainContentCase& c, std::ostream* os) { *os << c.name; }
};

class VXMessageContentPlainTest : public ::testing::TestWithParam<PlainContentCase> {};

// Covers classes that define no body of their own: they encode to nothing, have no digest, and
// keep whatever text they are given.
TEST_P(VXMessageContentPlainTest, NamesItselfWritesNothingAndKeepsWhatItReads) {
    const PlainContentCase& c = GetParam();
    EXPECT_EQ(c.cls.objectName, c.objectName);
    EXPECT_EQ(c.cls.persistentFlag, c.flag);
    // Succeeds only while the name is free, and must come before the lookups below, which find the
    // class by this name.
    ASSERT_TRUE(VXMessageMapper::sharedMapper().registerMessageType(c.cls, c.objectName));

    auto made = c.cls.create();
    EXPECT_EQ(made->contentClass(), c.cls);
    EXPECT_FALSE(made->encode().has_value());
    EXPECT_FALSE(made->conversationDigest().has_value());

    // Whatever the body, valid JSON included, it is kept as it is and nothing else is read.
    for (std::string body : {R"({"content":"hi","user":{"id":"u1"}})", "[1]", "not json", ""}) {
        auto read = VXMessageMapper::sharedMapper().messageContentWithTypeIdentifier(c.objectName, body);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->contentClass(), c.cls);
        // Unlike the probe, these classes keep even a valid object as raw text, and the "user"
        // block inside the first body creates no sender.
        EXPECT_EQ(read->rawJSONData, body);
        EXPECT_EQ(read->senderUserInfo, nullptr);
    }
    // A missing body still creates the content; only the raw text stays absent. The empty body in
    // the loop above, in contrast, is kept as an empty text.
    auto none = VXMessageMapper::sharedMapper().messageContentWithTypeIdentifier(c.objectName, std::nullopt);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->rawJSONData.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Classes, VXMessageContentPlainTest,
    ::testing::Values(PlainContentCase{"Base", VXMessageContentClass::of<VXMessageContent>(), "VX:UdfMsg", 3},
                      PlainContentCase{"Unknown", VXMessageContentClass::of<VXUnknownMessage>(),
                                       "VX:UnknownMsg", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The status class changes the persistence flag but shares the object name of the base class.
// Registered under that name, only the first of the two would be accepted.
TEST(VXMessageContentTest, StatusContentsAreStatusSignals) {
    EXPECT_EQ(VXMessageContentClass::of<VXStatusMessage>().persistentFlag, VXMessagePersistentStatus);
    EXPECT_EQ(VXMessageContentClass::of<VXStatusMessage>().objectName, "VX:UdfMsg");
}

// --- The registry --------------------------------------------------------------------------

TEST(VXMessageMapperTest, TheFirstRegistrationOfANameWins) {
    // Needs an empty registry: an entry left for this name would make the first registration fail,
    // and other entries would break the count at the end.
    auto& mapper = VXMessageMapper::sharedMapper();
    EXPECT_TRUE(mapper.registerMessageType<ProbeMessage>());
    EXPECT_FALSE(mapper.registerMessageType<OtherProbeMessage>());
    // Registering the same class again is refused as well, so false means that the name is taken,
    // not that a different class holds it.
    EXPECT_FALSE(mapper.registerMessageType<ProbeMessage>());
    auto cls = mapper.messageClassWithTypeIdenfifier("Test:Probe");
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->className, "ProbeMessage");
    auto content = mapper.messageContentWithTypeIdentifier("Test:Probe", std::string(R"({"title":"t"})"));
    EXPECT_NE(std::dynamic_pointer_cast<ProbeMessage>(content), nullptr);
    // The refused class is not stored under any name, so the lookup from class to name finds
    // nothing.
    EXPECT_EQ(mapper.messageTypeIdentifierForClass(VXMessageContentClass::of<OtherProbeMessage>()),
              std::nullopt);
    EXPECT_EQ(mapper.messageTypeIdentifierMapping().size(), 1u);
}

// There is no generic fallback: a name without a registration gives null however good the body is,
// so callers have to handle a null content.
TEST(VXMessageMapperTest, AnUnregisteredNameGivesNoContentEvenForValidJson) {
    auto& mapper = VXMessageMapper::sharedMapper();
    mapper.registerMessageType<ProbeMessage>();
    EXPECT_EQ(mapper.messageContentWithTypeIdentifier("VX:TxtMsg", std::string(R"({"content":"hi"})")),
              nullptr);
    EXPECT_EQ(mapper.messageContentWithTypeIdentifier("", std::string("{}")), nullptr);
    EXPECT_EQ(mapper.messageClassWithTypeIdenfifier("VX:TxtMsg"), std::nullopt);
    EXPECT_EQ(VXMessageMapper::messageContentWithClass(std::nullopt, std::string("{}")), nullptr);
}

TEST(VXMessageMapperTest, AClassUnderTwoNamesAnswersTheFirstRegistered) {
    auto& mapper = VXMessageMapper::sharedMapper();
    auto cls = VXMessageContentClass::of<ProbeMessage>();
    // Before registration the class has no name in the registry, even though it carries an object
    // name of its own.
    EXPECT_EQ(mapper.messageTypeIdentifierForClass(cls), std::nullopt);
    // A different class goes in first, so the lookup below has to match on the class and cannot
    // simply answer with the oldest entry.
    EXPECT_TRUE(mapper.registerMessageType(VXMessageContentClass::of<VXUnknownMessage>(), "VX:UnknownMsg"));
    EXPECT_TRUE(mapper.registerMessageType(cls, "Test:Second"));
    EXPECT_TRUE(mapper.registerMessageType(cls, "Test:Probe"));
    // The answer follows the order of registration. Sorted by name, "Test:Probe" would come before
    // "Test:Second" and give the wrong result.
    EXPECT_EQ(mapper.messageTypeIdentifierForClass(cls), "Test:Second");
    EXPECT_NE(
        std::dynamic_pointer_cast<ProbeMessage>(mapper.messageContentWithTypeIdentifier("Test:Probe", "{}")),
        nullptr);
}

// An empty mapping after the reset also means that code running later must register its types
// again before it can decode.
TEST(VXMessageMapperTest, ResetForgetsEveryRegistration) {
    VXMessageMapper::sharedMapper().registerMessageType<ProbeMessage>();
    base::resetForTests();
    EXPECT_TRUE(VXMessageMapper::sharedMapper().messageTypeIdentifierMapping().empty());
}

TEST(VXMessageMapperTest, DecodersMeetRegistrationsFromOtherThreads) {
    // The engine's threads decode while the location-sharing service registers again.
    auto& mapper = VXMessageMapper::sharedMapper();
    // Registered before any reader starts, so a lookup of "Test:Probe" never depends on how the
    // threads are timed.
    mapper.registerMessageType<ProbeMessage>();
    std::atomic<bool> stop{false};
    std::atomic<int> decoded{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        // The readers capture the locals by reference, so they must be joined before the function
        // ends. A fatal assertion between here and the join would return early and destroy running
        // threads, which terminates the process.
        readers.emplace_back([&] {
            while (!stop) {
                auto content = std::dynamic_pointer_cast<ProbeMessage>(
                    mapper.messageContentWithTypeIdentifier("Test:Probe", std::string(R"({"title":"t"})")));
                // Counts only contents that came out complete, with the right class and title.
                if (content && content->title == "t") ++decoded;
                (void)mapper.messageTypeIdentifierForClass(VXMessageContentClass::of<VXUnknownMessage>());
            }
        });
    }
    // Each round makes one registration that is refused, as the probe is already there, and one
    // that adds a new name for the unknown class, so the registry grows while the readers search
    // it.
    for (int round = 0; round < 2000; ++round) {
        mapper.registerMessageType<ProbeMessage>();
        mapper.registerMessageType(VXMessageContentClass::of<VXUnknownMessage>(),
                                   "Test:Round" + std::to_string(round));
    }
    // On a loaded machine the readers may not have run yet: wait until one has decoded.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (decoded.load() == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    // Must be set before joining, since the readers loop until they see it.
    stop = true;
    for (auto& reader : readers) reader.join();
    EXPECT_GT(decoded.load(), 0);
    // Of the 2000 names for this class, the first one still answers, so growth under load did not
    // disturb the order.
    EXPECT_EQ(mapper.messageTypeIdentifierForClass(VXMessageContentClass::of<VXUnknownMessage>()),
              "Test:Round0");
    // One probe entry plus Round0 to Round1999 makes 2001; a lost or doubled entry would show
    // here.
    EXPECT_EQ(mapper.messageTypeIdentifierMapping().size(), 2001u);
}

TEST(VXBuiltInMessageContentsTest, FollowTheRegistrationOrderOnceEach) {
    // The client registers them in this order; a content that is not built yet is left out.
    const std::vector<std::string> order = {
        "VX:TxtMsg",      "VX:ImgMsg",     "VX:VcMsg",   "VX:DizNtf",  "VX:ImgTextMsg", "VX:GrpNtf",
        "VX:ContactNtf",  "VX:ProfileNtf", "VX:CmdNtf",  "VX:InfoNtf", "VX:LBSMsg",     "VX:PSMultiImgTxtMsg",
        "VX:PSImgTxtMsg", "VX:PSCmd",      "VX:ReadNtf", "VX:CmdMsg",  "VX:TypSts",     "VX:CSCha",
        "VX:CsChaR",      "VX:CsHs",       "VX:CsHsR",   "VX:CsSp",    "VX:CsEnd",      "VX:CsUpdate"};
    // Marks where the next search begins and only moves forward. Names may be skipped, so
    // VX:TxtMsg followed by VX:VcMsg passes, but VX:ImgMsg after that would not be found, nor
    // would a second VX:TxtMsg.
    auto next = order.begin();
    for (const auto& cls : VXBuiltInMessageContentClasses()) {
        EXPECT_NE(cls.create, nullptr) << cls.className;
        next = std::find(next, order.end(), cls.objectName);
        // Fatal because the step below would otherwise move past the end of the list, which is
        // undefined behaviour.
        ASSERT_NE(next, order.end()) << cls.objectName << " is out of order, twice or not built in";
        ++next;
        // Each one registers under its own name.
        EXPECT_TRUE(VXMessageMapper::sharedMapper().registerMessageType(cls, cls.objectName))
            << cls.objectName;
    }
}

}  // namespace
