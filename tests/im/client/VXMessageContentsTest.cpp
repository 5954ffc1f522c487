// Contents of chat messages, notices, commands and customer service: their object names,
// flags and bodies, both ways through the registry.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "im/client/VXBuiltInMessageContents.h"
#include "im/client/VXCSEvaluateMessage.h"
#include "im/client/VXCSHandShakeMessage.h"
#include "im/client/VXCSTerminateMessage.h"
#include "im/client/VXCSUpdateMessage.h"
#include "im/client/VXCommandMessage.h"
#include "im/client/VXCommandNotificationMessage.h"
#include "im/client/VXContactNotificationMessage.h"
#include "im/client/VXDiscussionNotificationMessage.h"
#include "im/client/VXGroupNotificationMessage.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXProfileNotificationMessage.h"
#include "im/client/VXReadReceiptMessage.h"
#include "im/client/VXRealTimeLocationStartMessage.h"
#include "im/client/VXRecallMessage.h"
#include "im/client/VXRichContentMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXTypingStatusMessage.h"

namespace {

using Json = nlohmann::json;
using ContentPtr = std::shared_ptr<VXMessageContent>;

// Each call makes a new object, so one content's sender can be changed without touching another's.
// The literal user blocks in the expected bodies repeat these three values and must change
// together with them.
std::shared_ptr<VXUserInfo> sender() {
    return std::make_shared<VXUserInfo>("u1", "Ann", "http://p/a.png");
}
// The portrait address passed to sender() as third argument goes out under the key "icon", not
// "portrait".
constexpr const char* kSenderBlock = R"({"id":"u1","name":"Ann","icon":"http://p/a.png"})";

// Sets the sender on the same object and hands back the same pointer with its concrete type, so a
// factory call can be wrapped in place and the lambda can still set fields that only T has.
template <class T>
std::shared_ptr<T> withSender(std::shared_ptr<T> content) {
    content->senderUserInfo = sender();
    return content;
}

// Parsing runs with exceptions off: broken JSON gives a discarded value and a missing body gives
// null. Neither equals an expected object, so a bad body shows up as a failed comparison instead
// of a thrown exception. Comparing parsed values also makes key order and white space irrelevant.
Json parsed(const std::optional<std::string>& text) {
    return text ? Json::parse(*text, nullptr, false) : Json();
}

// Decodes body through the registry as the receive path does.
ContentPtr decodeClassThroughRegistry(const VXMessageContentClass& cls,
                                      const std::optional<std::string>& body) {
    // The mapper is shared, and the lookup below goes by object name only. Registering first makes
    // the result independent of whether an earlier test registered this class.
    VXMessageMapper::sharedMapper().registerMessageType(cls, cls.objectName);
    return VXMessageMapper::sharedMapper().messageContentWithTypeIdentifier(cls.objectName, body);
}

// Gives null both when the registry returns nothing and when it returns a content of another
// class, so callers assert the pointer before they read fields.
template <class T>
std::shared_ptr<T> decodeAs(const std::optional<std::string>& body) {
    return std::dynamic_pointer_cast<T>(decodeClassThroughRegistry(VXMessageContentClass::of<T>(), body));
}

// Holds a maker instead of a finished content, so the content is built when the test runs, not
// when the table is set up, and repeated runs do not share an object.
struct RoundTripCase {
    // Becomes the suffix of the test's name, so it has to be unique in the table and may hold only
    // letters, digits and underscores. It is also what PrintTo shows when a case fails.
    const char* name;
    std::function<ContentPtr()> make;
    const char* objectName;
    // The table gives plain numbers here, so a case fails if the value behind a persistence
    // constant changes.
    VXMessagePersistent flag;
    // Expected body as JSON text. It serves twice: for the first encoding and for the encoding of
    // the decoded content.
    const char* body;
    friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
};

class ContentRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Every field set, and optional fields absent or empty: the body as peers read it, and the
// registry gives back a content that writes the same body again.
TEST_P(ContentRoundTripTest, EncodesTheExpectedBodyAndDecodesBackThroughTheRegistry) {
    const RoundTripCase& c = GetParam();
    ContentPtr content = c.make();
    // Name, flag and registration are taken from the content itself, so the decoding below runs
    // under the object name that the content reports.
    VXMessageContentClass cls = content->contentClass();
    EXPECT_EQ(cls.objectName, c.objectName);
    EXPECT_EQ(cls.persistentFlag, c.flag);

    std::optional<std::string> body = content->encode();
    // A content with nothing set still has to give a body: the empty cases expect "{}", not an
    // absent text.
    ASSERT_TRUE(body);
    EXPECT_EQ(parsed(body), Json::parse(c.body));

    // Feeds back the text just produced, not c.body, so that writer and reader have to agree on
    // the real output.
    ContentPtr decoded = decodeClassThroughRegistry(cls, body);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->contentClass().className, cls.className);
    // Encoding a second time checks the written fields at once: a field that the reader drops or
    // alters is missing or different in this body, so fields need no checks of their own here.
    EXPECT_EQ(parsed(decoded->encode()), Json::parse(c.body));
    // The raw text is kept only by some contents, and only for a body that is no JSON object.
    // These bodies are objects, so nothing may be kept.
    EXPECT_FALSE(decoded->rawJSONData);
    // Both conditions are needed. Some cases have no sender, and others set one that the encoder
    // leaves out on purpose, as with ProfileFullWritesNoSender, where there is nothing to read
    // back.
    if (content->senderUserInfo && parsed(body).contains("user")) {
        ASSERT_TRUE(decoded->senderUserInfo);
        // Compares the values behind the pointers, because decoding creates a sender object of its
        // own.
        EXPECT_EQ(*decoded->senderUserInfo, *content->senderUserInfo);
    }
}

// Absent and empty are different things in these cases: an absent optional leaves its key out of
// the body, while an empty text is written as "". Several factories turn absent arguments into
// empty texts, which is why a default-constructed content can give a shorter body than one from
// its factory.
INSTANTIATE_TEST_SUITE_P(
    Contents, ContentRoundTripTest,
    ::testing::Values(
        RoundTripCase{
            "TextFull",
            [] {
                // Mixes Chinese and ASCII characters, so the round trip also covers multi-byte
                // UTF-8.
                auto m = withSender(VXTextMessage::messageWithContent("你好 there"));
                // The factory takes only the text, so the extra has to be set afterwards.
                m->extra = "x";
                return m;
            },
            "VX:TxtMsg", 3,
            R"({"content":"你好 there","extra":"x","user":{"id":"u1","name":"Ann","icon":"http://p/a.png"}})"},
        RoundTripCase{"TextOnlyContent", [] { return VXTextMessage::messageWithContent("hi"); }, "VX:TxtMsg",
                      3, R"({"content":"hi"})"},
        RoundTripCase{"TextWithoutContentWritesAnEmptyOne", [] { return std::make_shared<VXTextMessage>(); },
                      "VX:TxtMsg", 3, R"({"content":""})"},
        RoundTripCase{"RichFull",
                      [] {
                          // The second argument ends up under the key "content": "D" is passed
                          // after the title and comes out as "content":"D".
                          return withSender(
                              VXRichContentMessage::messageWithTitle("T", "D", "http://i", "http://u", "e"));
                      },
                      "VX:ImgTextMsg", 3,
                      R"({"title":"T","content":"D","imageUri":"http://i","url":"http://u","extra":"e",
                          "user":{"id":"u1","name":"Ann","icon":"http://p/a.png"}})"},
        RoundTripCase{
            "RichFourArgumentsWritesAnEmptyUrl",
            [] {
                // The factory fills the absent digest, url and extra with empty texts, so five
                // keys are written. RichNothingSet skips the factory and gives "{}", which shows
                // that the filling happens there and not in the encoder.
                return VXRichContentMessage::messageWithTitle("T", std::nullopt, "http://i", std::nullopt);
            },
            "VX:ImgTextMsg", 3, R"({"title":"T","content":"","imageUri":"http://i","url":"","extra":""})"},
        RoundTripCase{"RichNothingSet", [] { return std::make_shared<VXRichContentMessage>(); },
                      "VX:ImgTextMsg", 3, "{}"},
        RoundTripCase{
            "InformationFull",
            [] { return withSender(VXInformationNotificationMessage::notificationWithMessage("tip", "e")); },
            "VX:InfoNtf", 1,
            R"({"message":"tip","extra":"e","user":{"id":"u1","name":"Ann","icon":"http://p/a.png"}})"},
        RoundTripCase{
            "InformationEmpty",
            [] { return VXInformationNotificationMessage::notificationWithMessage("", std::nullopt); },
            "VX:InfoNtf", 1, R"({"message":""})"},
        RoundTripCase{
            "ContactFull",
            [] {
                // The arguments go to operation, source user, target user, message and extra, in
                // that order. Two neighbouring ids swapped by mistake would show, since "a" and
                // "b" differ.
                return withSender(VXContactNotificationMessage::notificationWithOperation("Request", "a", "b",
                                                                                          "hello", "e"));
            },
            "VX:ContactNtf", 1,
            R"({"operation":"Request","sourceUserId":"a","targetUserId":"b","message":"hello","extra":"e",
                          "user":{"id":"u1","name":"Ann","icon":"http://p/a.png"}})"},
        RoundTripCase{"ContactSome",
                      [] {
                          // This factory leaves absent arguments absent: the source user, message
                          // and extra get no key, in contrast to the rich content's factory.
                          return VXContactNotificationMessage::notificationWithOperation(
                              "Accept", std::nullopt, "b", std::nullopt, std::nullopt);
                      },
                      "VX:ContactNtf", 1, R"({"operation":"Accept","targetUserId":"b"})"},
        RoundTripCase{"ReadReceiptFull",
                      [] {
                          // The time does not fit in 32 bits, so any narrowing on the way would
                          // change it. The factory also sets the type to 1, which is written
                          // although the case never sets it; the default-constructed receipt below
                          // writes no type.
                          auto m = withSender(
                              VXReadReceiptMessage::notificationWithLastMessageSendTime(3000000000123));
                          // The factory takes only the time, so the message's unique id is added
                          // by hand.
                          m->messageUId = "UID-1";
                          return m;
                      },
                      "VX:ReadNtf", 0,
                      R"({"lastMessageSendTime":3000000000123,"type":1,"messageUId":"UID-1",
                          "user":{"id":"u1","name":"Ann","icon":"http://p/a.png"}})"},
        RoundTripCase{"ReadReceiptZeroIsEmpty", [] { return std::make_shared<VXReadReceiptMessage>(); },
                      "VX:ReadNtf", 0, "{}"},
        RoundTripCase{
            "TypingFull",
            [] {
                auto m = withSender(std::make_shared<VXTypingStatusMessage>());
                m->typingContentType = "VX:TxtMsg";
                m->data = "d";
                return m;
            },
            "VX:TypSts", 16,
            R"({"typingContentType":"VX:TxtMsg","data":"d","user":{"id":"u1","name":"Ann","icon":"http://p/a.png"}})"},
        RoundTripCase{"TypingEmpty", [] { return std::make_shared<VXTypingStatusMessage>(); }, "VX:TypSts",
                      16, "{}"},
        RoundTripCase{"LocationStartFull",
                      [] { return withSender(VXRealTimeLocationStartMessage::messageWithExtra("e")); },
                      "VX:RLStart", 3,
                      R"({"extra":"e","user":{"id":"u1","name":"Ann","icon":"http://p/a.png"}})"},
        RoundTripCase{"LocationStartEmpty",
                      [] { return VXRealTimeLocationStartMessage::messageWithExtra(std::nullopt); },
                      "VX:RLStart", 3, "{}"},
        RoundTripCase{"ProfileFullWritesNoSender",
                      [] {
                          // The sender is set, yet the expected body has no "user" key, so the
                          // case fails if this encoder starts to write one.
                          return withSender(
                              VXProfileNotificationMessage::notificationWithOperation("Update", "d", "e"));
                      },
                      "VX:ProfileNtf", 1, R"({"operation":"Update","data":"d","extra":"e"})"},
        RoundTripCase{"ProfileEmpty",
                      [] {
                          // Empty data is written as "", while the absent operation and extra
                          // leave no key.
                          return VXProfileNotificationMessage::notificationWithOperation(std::nullopt, "",
                                                                                         std::nullopt);
                      },
                      "VX:ProfileNtf", 1, R"({"data":""})"},
        RoundTripCase{"CommandNotificationFull",
                      [] { return withSender(VXCommandNotificationMessage::notificationWithName("n", "d")); },
                      "VX:CmdNtf", 1,
                      R"({"name":"n","data":"d","user":{"id":"u1","name":"Ann","icon":"http://p/a.png"}})"},
        RoundTripCase{"CommandNotificationSenderWithoutName",
                      [] {
                          auto m = VXCommandNotificationMessage::notificationWithName("n", std::nullopt);
                          // With no name stored, the block must leave the "name" key out. Writing
                          // the display name instead would send a made-up one of the form
                          // "user<u1>", which the peer would then take for a real name.
                          m->senderUserInfo =
                              std::make_shared<VXUserInfo>("u1", std::nullopt, "http://p/a.png");
                          return m;
                      },
                      "VX:CmdNtf", 1, R"({"name":"n","user":{"id":"u1","icon":"http://p/a.png"}})"},
        RoundTripCase{
            "DiscussionFull",
            [] {
                // The type goes out as a number: kInvited is written as 1.
                return withSender(VXDiscussionNotificationMessage::notificationWithType(
                    VXDiscussionNotificationMessage::kInvited, "op", "a,b"));
            },
            "VX:DizNtf", 1,
            R"({"type":1,"operator":"op","extension":"a,b","user":{"id":"u1","name":"Ann","icon":"http://p/a.png"}})"},
        RoundTripCase{"DiscussionConstructorFillsEmptyTexts",
                      [] {
                          // The factory replaces the absent operator and extension with empty
                          // texts, so the encoder does not stop early and writes three keys.
                          return VXDiscussionNotificationMessage::notificationWithType(2, std::nullopt,
                                                                                       std::nullopt);
                      },
                      "VX:DizNtf", 1, R"({"type":2,"operator":"","extension":""})"},
        RoundTripCase{"DiscussionStopsAtAbsentOperator",
                      [] {
                          // Built without the factory, because that would fill the operator. The
                          // encoder writes type, operator and extension in this order and ends at
                          // the first absent one, so "new name" is not sent although it is set.
                          auto m = std::make_shared<VXDiscussionNotificationMessage>();
                          m->type = 3;
                          m->extension = "new name";
                          return m;
                      },
                      "VX:DizNtf", 1, R"({"type":3})"},
        RoundTripCase{"DiscussionStopsAtAbsentExtension",
                      [] {
                          // One step further than the case before: the operator is present and
                          // written, and the encoder ends at the absent extension.
                          auto m = std::make_shared<VXDiscussionNotificationMessage>();
                          m->type = 4;
                          m->operatorId = "op";
                          return m;
                      },
                      "VX:DizNtf", 1, R"({"type":4,"operator":"op"})"},
        RoundTripCase{"CommandFull", [] { return withSender(VXCommandMessage::messageWithName("n", "d")); },
                      "VX:CmdMsg", 0,
                      R"({"name":"n","data":"d","user":{"id":"u1","name":"Ann","icon":"http://p/a.png"}})"},
        RoundTripCase{"CommandEmpty",
                      [] { return VXCommandMessage::messageWithName(std::nullopt, std::nullopt); },
                      "VX:CmdMsg", 0, "{}"},
        RoundTripCase{"GroupFull",
                      [] {
                          // The arguments go to operation, operator, data, message and extra, in
                          // that order.
                          return withSender(VXGroupNotificationMessage::notificationWithOperation(
                              "Add", "op", "d", "m", "e"));
                      },
                      "VX:GrpNtf", 1,
                      R"({"operation":"Add","operatorUserId":"op","data":"d","message":"m","extra":"e",
                          "user":{"id":"u1","name":"Ann","icon":"http://p/a.png"}})"},
        RoundTripCase{"GroupSome",
                      [] {
                          // Here an absent field is skipped and does not end the writing: without
                          // operation and data, the operator and the empty message still go out.
                          // The discussion notice behaves differently.
                          return VXGroupNotificationMessage::notificationWithOperation(
                              std::nullopt, "op", std::nullopt, "", std::nullopt);
                      },
                      "VX:GrpNtf", 1, R"({"operatorUserId":"op","message":""})"},
        RoundTripCase{"RecallWritesNoSender",
                      [] { return withSender(VXRecallMessage::messageWithName(1700000000123)); }, "VX:RC", 0,
                      R"({"serverSentTime":1700000000123})"},
        RoundTripCase{"RecallZeroIsEmpty", [] { return VXRecallMessage::messageWithName(0); }, "VX:RC", 0,
                      "{}"}),
    [](const auto& info) { return std::string(info.param.name); });

// Looks only at the written block; the read side is covered by the sender comparison in
// ContentRoundTripTest.
TEST(ContentSenderTest, BlockWrittenByTheLibraryReadsBackWithThePortraitFromIcon) {
    auto text = withSender(VXTextMessage::messageWithContent("a"));
    EXPECT_EQ(parsed(text->encode())["user"], Json::parse(kSenderBlock));
}

// The body is written by hand, because this content's own encoder would never produce a "user"
// key.
TEST(ContentSenderTest, ProfileNotificationReadsASenderItNeverWrites) {
    auto decoded =
        decodeClassThroughRegistry(VXMessageContentClass::of<VXProfileNotificationMessage>(),
                                   R"({"operation":"o","user":{"id":"u9","portrait":"p","icon":"i"}})");
    // The two pointers are checked together because the lines below go through both.
    ASSERT_TRUE(decoded && decoded->senderUserInfo);
    EXPECT_EQ(decoded->senderUserInfo->userId(), "u9");
    // When a block holds both keys, "portrait" wins over "icon". The icon alone is used when there
    // is no portrait, as the location start test further down shows.
    EXPECT_EQ(decoded->senderUserInfo->portraitUri(), "p");
}

// ---- one direction: sent only, received only

TEST(CustomerServiceContentsTest, HandShakeIsSentWithoutABodyAndReadsNothing) {
    // Used directly and not through the registry, since there is no encoded body to feed back.
    VXCSHandShakeMessage handShake;
    EXPECT_EQ(handShake.contentClass().objectName, "VX:CsHs");
    EXPECT_EQ(handShake.contentClass().persistentFlag, VXMessagePersistentNone);
    EXPECT_FALSE(handShake.encode());
    // The body is valid and has a sender, so an unchanged content here means that decoding ignores
    // the data altogether, not that it failed to parse it.
    handShake.decodeWithData(R"({"user":{"id":"u"}})");
    EXPECT_FALSE(handShake.senderUserInfo);
    EXPECT_FALSE(handShake.rawJSONData);
}

// Checks encoding only. The type is a text ("0" or "1"), while isresolve is a number made from a
// bool. Source, suggest, isresolve and type are written even when unset; the three ids are left
// out when absent.
TEST(CustomerServiceContentsTest, EvaluationBodiesCarryTypeAsTextAndNoSender) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<VXCSEvaluateMessage>()> make;
        const char* body;
    };
    const Case cases[] = {
        {"human rating 4 without comment",
         [] {
             auto m = std::make_shared<VXCSEvaluateMessage>();
             m->type = VXCSEvaluateMessage::kRatesHuman;
             m->source = 4;
             return m;
         },
         R"({"source":4,"suggest":"","isresolve":0,"type":"1"})"},
        {"robot resolved without session ids",
         [] {
             auto m = std::make_shared<VXCSEvaluateMessage>();
             // The type is left at its default, which is written as "0".
             m->isRobotResolved = true;
             return m;
         },
         R"({"source":0,"suggest":"","isresolve":1,"type":"0"})"},
        {"every field set",
         [] {
             // A sender is set on purpose: the expected body has no "user" key.
             auto m = withSender(std::make_shared<VXCSEvaluateMessage>());
             m->uid = "U";
             // The session id goes out under the key "sid", not "cid", so "C" appears as
             // "sid":"C".
             m->cid = "C";
             m->pid = "P";
             m->source = 5;
             m->suggest = "好";
             m->type = VXCSEvaluateMessage::kRatesHuman;
             return m;
         },
         R"({"uid":"U","sid":"C","pid":"P","source":5,"suggest":"好","isresolve":0,"type":"1"})"},
    };
    for (const auto& c : cases) {
        // Names the case in failure output, since the loop runs them all inside a single test.
        SCOPED_TRACE(c.name);
        auto message = c.make();
        EXPECT_EQ(message->contentClass().objectName, "VX:CsEva");
        EXPECT_EQ(message->contentClass().persistentFlag, VXMessagePersistentNone);
        EXPECT_EQ(parsed(message->encode()), Json::parse(c.body));
    }
}

// Bad input still yields a content with defaults instead of no content. A code in digits is
// converted ("7" gives 7), an object counts as 0, and 99999999999 is held at INT32_MAX instead of
// wrapping. A message that is a number is not turned into text.
TEST(CustomerServiceContentsTest, EndNoticeReadsCodeMessageAndSessionId) {
    struct Case {
        const char* body;
        int32_t code;
        std::optional<std::string> msg;
        std::optional<std::string> cid;
    };
    const Case cases[] = {
        {R"({"code":1,"msg":"bye","cid":"c1","sid":"s1"})", 1, "bye", "c1"},  // "cid" wins
        {R"({"code":"7","sid":"s1"})", 7, std::nullopt, "s1"},                // digits; "sid" stands in
        {R"({"code":{},"msg":3,"cid":"c","user":{"id":"u"}})", 0, std::nullopt, "c"},
        {R"({"code":99999999999})", INT32_MAX, std::nullopt, std::nullopt},  // clamps
        {"not json", 0, std::nullopt, std::nullopt},
        {"[1]", 0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto decoded = decodeAs<VXCSTerminateMessage>(c.body);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->code, c.code);
        EXPECT_EQ(decoded->msg, c.msg);
        EXPECT_EQ(decoded->cid, c.cid);
        // Matters for the body with a "user" block, which has to be ignored.
        EXPECT_FALSE(decoded->senderUserInfo);
        // This notice is only received, so even a filled one gives no body.
        EXPECT_FALSE(decoded->encode());
        EXPECT_EQ(decoded->contentClass().persistentFlag, VXMessagePersistentNone);
    }
}

// The key order differs from the end notice: only "sid" counts here, so in the first case "new" is
// taken and "old" ignored. A status in digits is converted, while an array counts as 0.
TEST(CustomerServiceContentsTest, UpdateNoticeTakesTheNewSessionIdFromSid) {
    struct Case {
        const char* body;
        std::optional<std::string> cid;
        int32_t serviceStatus;
    };
    const Case cases[] = {
        {R"({"sid":"new","cid":"old","serviceStatus":2})", "new", 2},
        {R"({"serviceStatus":"3"})", std::nullopt, 3},
        {R"({"sid":null,"serviceStatus":[1]})", std::nullopt, 0},
        {"{", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto decoded = decodeAs<VXCSUpdateMessage>(c.body);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->contentClass().objectName, "VX:CsUpdate");
        EXPECT_EQ(decoded->cid, c.cid);
        EXPECT_EQ(decoded->serviceStatus, c.serviceStatus);
        EXPECT_FALSE(decoded->encode());
    }
}

// ---- reading bodies from peers

TEST(ContentDecodingTest, OnlyNoticesReceiptsAndTypingKeepABodyThatIsNoJsonObject) {
    // The bool says whether the class keeps an unusable body in rawJSONData.
    const std::pair<VXMessageContentClass, bool> cases[] = {
        {VXMessageContentClass::of<VXInformationNotificationMessage>(), true},
        {VXMessageContentClass::of<VXContactNotificationMessage>(), true},
        {VXMessageContentClass::of<VXReadReceiptMessage>(), true},
        {VXMessageContentClass::of<VXTypingStatusMessage>(), true},
        {VXMessageContentClass::of<VXTextMessage>(), false},
        {VXMessageContentClass::of<VXRichContentMessage>(), false},
        {VXMessageContentClass::of<VXRealTimeLocationStartMessage>(), false},
    };
    // One text is valid JSON but not an object, the other is not JSON at all. Both have to be
    // treated alike.
    for (const char* body : {"[1,2]", "not json"}) {
        for (const auto& [cls, keepsRaw] : cases) {
            SCOPED_TRACE(cls.className + " " + body);
            ContentPtr decoded = decodeClassThroughRegistry(cls, body);
            ASSERT_TRUE(decoded);
            // What is kept is the received text, unchanged; the other classes drop it but still
            // return a content.
            EXPECT_EQ(decoded->rawJSONData, keepsRaw ? std::optional<std::string>(body) : std::nullopt);
        }
    }
}

// Covers the number conversions: digits in a text count, 12.9 is cut to 12, and null, objects and
// arrays give 0. The unique id is taken only from a text, so 7 leaves it absent.
TEST(ContentDecodingTest, ReadReceiptNumbersComeFromNumbersOrDigitTexts) {
    struct Case {
        const char* body;
        int64_t time;
        // Unsigned, so a plain conversion of -4 would give 4294967292; the expected result is 0.
        uint32_t type;
        std::optional<std::string> uid;
    };
    const Case cases[] = {
        {R"({"lastMessageSendTime":"1700000000123","type":"1","messageUId":"m"})", 1700000000123, 1, "m"},
        {R"({"lastMessageSendTime":null,"type":{},"messageUId":7})", 0, 0, std::nullopt},
        {R"({"lastMessageSendTime":12.9,"type":[1]})", 12, 0, std::nullopt},
        {R"({"type":-4})", 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto decoded = decodeAs<VXReadReceiptMessage>(c.body);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->lastMessageSendTime, c.time);
        EXPECT_EQ(decoded->type, c.type);
        EXPECT_EQ(decoded->messageUId, c.uid);
    }
}

// An object given where a text is expected is kept as its JSON text, but a number is not
// converted: extra 5 stays absent.
TEST(ContentDecodingTest, TextKeysTakeTextsAndObjectsAsTheirJsonText) {
    auto text = decodeAs<VXTextMessage>(R"({"content":{"a":1},"extra":5})");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->content, R"({"a":1})");
    EXPECT_FALSE(text->extra);

    auto start =
        decodeAs<VXRealTimeLocationStartMessage>(R"({"extra":{"a":1},"user":{"id":"u","icon":"i"}})");
    ASSERT_TRUE(start && start->senderUserInfo);
    EXPECT_FALSE(start->extra);  // only a JSON text counts here
    EXPECT_EQ(start->senderUserInfo->portraitUri(), "i");
    // The digest is a fixed text and does not depend on the body, whereas a text message without
    // content has none at all.
    EXPECT_EQ(start->conversationDigest(), "开始位置共享");
    EXPECT_FALSE(std::make_shared<VXTextMessage>()->conversationDigest());
}

TEST(ContentDecodingTest, DiscussionTypeIsReadOnlyAsANumberAndRecallTimeAlsoFromDigits) {
    auto discussion =
        decodeAs<VXDiscussionNotificationMessage>(R"({"type":"3","operator":"o","extension":"n"})");
    ASSERT_TRUE(discussion);
    // The digits "3" are not converted for this field, so the type stays 0. The operator is still
    // read, so an unusable type does not end the decoding.
    EXPECT_EQ(discussion->type, 0);
    EXPECT_EQ(discussion->operatorId, "o");

    auto recall = decodeAs<VXRecallMessage>(R"({"serverSentTime":"1700000000123","user":{"id":"u"}})");
    ASSERT_TRUE(recall);
    EXPECT_EQ(recall->serverSentTime, 1700000000123);
    // The body has a "user" block, but a recall neither reads nor writes a sender.
    EXPECT_FALSE(recall->senderUserInfo);
}

// An absent body differs from an unreadable one sent by a peer: decoding returns without resetting
// fields, so values set before the call survive.
TEST(ContentDecodingTest, NoBodyChangesNothing) {
    auto text = VXTextMessage::messageWithContent("kept");
    text->decodeWithData(std::nullopt);
    EXPECT_EQ(text->content, "kept");
    auto end = std::make_shared<VXCSTerminateMessage>();
    end->code = 3;
    end->decodeWithData(std::nullopt);
    EXPECT_EQ(end->code, 3);
}

TEST(ContentEncodingTest, TextThatIsNotUtf8GoesOutWithReplacementCharacters) {
    // The byte FF cannot occur in UTF-8. nlohmann's dump throws on such text by default, so the
    // encoder has to replace bad bytes or sending would fail with an exception.
    auto text = VXTextMessage::messageWithContent(std::string("a\xFF", 2));
    std::optional<std::string> body = text->encode();
    ASSERT_TRUE(body);
    // The three bytes EF BF BD are U+FFFD, the replacement character, in UTF-8: one bad byte
    // becomes one such character, and the valid "a" before it stays.
    EXPECT_EQ(parsed(body)["content"], "a\xEF\xBF\xBD");
}

// Filters the built-in list down to the expected names before comparing. Further classes in the
// list do not matter, but a missing, repeated or reordered one from the expected names fails the
// test.
TEST(BuiltInContentsTest, ListsThisLibrarysContentsInRegistrationOrder) {
    const std::vector<std::string> expected = {"VXTextMessage",
                                               "VXImageMessage",
                                               "VXDiscussionNotificationMessage",
                                               "VXRichContentMessage",
                                               "VXGroupNotificationMessage",
                                               "VXContactNotificationMessage",
                                               "VXProfileNotificationMessage",
                                               "VXCommandNotificationMessage",
                                               "VXInformationNotificationMessage",
                                               "VXReadReceiptMessage",
                                               "VXCommandMessage",
                                               "VXTypingStatusMessage",
                                               "VXCSHandShakeMessage",
                                               "VXCSTerminateMessage",
                                               "VXCSUpdateMessage"};
    std::vector<std::string> listed;
    for (const auto& cls : VXBuiltInMessageContentClasses()) {
        if (std::find(expected.begin(), expected.end(), cls.className) != expected.end())
            listed.push_back(cls.className);
    }
    EXPECT_EQ(listed, expected);
}

}  // namespace
