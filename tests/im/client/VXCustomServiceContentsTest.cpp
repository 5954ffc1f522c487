/*
 * Checks the customer-service message contents by value: which of them the built-in table lists,
 * what a hand-shake or mode-change response holds after decoding, and what JSON the outgoing
 * contents encode to. The two decoding tests run a table of bodies and build a fresh message for
 * each case, so no field can carry over from the case before. The tests work on the content
 * classes directly and start no engine or server.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "im/client/VXBuiltInMessageContents.h"
#include "im/client/VXCSChangeModeMessage.h"
#include "im/client/VXCSChangeModeResponseMessage.h"
#include "im/client/VXCSHandShakeResponseMessage.h"
#include "im/client/VXCSSuspendMessage.h"

namespace {

using Text = std::optional<std::string>;

// The customer-service session contents are built in, never stored or counted.
TEST(VXCustomServiceContentsTest, TheSessionContentsAreBuiltInAndNeverStored) {
    std::vector<std::string> found;
    for (const auto& cls : VXBuiltInMessageContentClasses()) {
        // rfind with position 0 can match only at the start, so this is a prefix test. Both
        // spellings are needed because the comparison is case-sensitive: VX:CSCha would slip past
        // a test for VX:Cs alone.
        if (cls.objectName.rfind("VX:Cs", 0) != 0 && cls.objectName.rfind("VX:CS", 0) != 0) continue;
        found.push_back(cls.objectName);
        EXPECT_EQ(cls.persistentFlag, 0u) << cls.objectName;
    }
    // The comparison is complete and ordered, so adding, dropping or moving a customer-service
    // content in the built-in table fails here.
    EXPECT_EQ(found, (std::vector<std::string>{"VX:CSCha", "VX:CsChaR", "VX:CsHs", "VX:CsHsR", "VX:CsSp",
                                               "VX:CsEnd", "VX:CsUpdate"}));
}

TEST(VXCustomServiceContentsTest, HandShakeResponsesDecode) {
    struct Case {
        const char* name;
        std::optional<std::string> body;
        int code;
        // cid is read from the JSON key sid: in the full case sid "s" has to end up in cid.
        Text msg, uid, cid, pid, company;
        bool black;
        int type;
        Text robotName, robotLogo, greeting;
        bool change;
    };
    // Positional, in the order of the fields of Case. Empty braces for a Text mean that the field
    // must stay unset, which is not the same as empty text.
    const std::vector<Case> cases = {
        {"full", R"({"status":1,"msg":"ok","data":{"sid":"s","uid":"u","pid":"p","companyName":"C","isblack":false,
            "serviceType":3,"robotName":"R","robotIcon":"http://i","robotWelcome":"hi","notAutoCha":true}})",
         1, "ok", "u", "s", "p", "C", false, 3, "R", "http://i", "hi", true},
        // The data of a refused hand-shake is ignored.
        {"status 0", R"({"status":0,"msg":"x","data":{"sid":"s","uid":"u","robotName":"R","serviceType":3}})", 0,
         "x", {}, {}, {}, {}, false, 0, {}, {}, {}, false},
        // No service type: 0, which the facade reports as the human mode.
        {"no type", R"({"status":1,"data":{"sid":"s"}})", 1, {}, {}, "s", {}, {}, false, 0, {}, {}, {}, false},
        // Texts and numbers the phone way: "1" and "true" are true, a status of digits counts.
        {"texts", R"({"status":"2","data":{"isblack":"true","notAutoCha":"1","serviceType":"4"}})", 2, {}, {}, {},
         {}, {}, true, 4, {}, {}, {}, true},
        {"data not an object", R"({"status":1,"data":[1,2]})", 1, {}, {}, {}, {}, {}, false, 0, {}, {}, {}, false},
        // Not JSON, or nothing: a failed hand-shake.
        {"not json", std::string("nope"), 0, {}, {}, {}, {}, {}, false, 0, {}, {}, {}, false},
        {"nothing", std::nullopt, 0, {}, {}, {}, {}, {}, false, 0, {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VXCSHandShakeResponseMessage response;
        response.decodeWithData(c.body);
        EXPECT_EQ(response.code, c.code);
        EXPECT_EQ(response.msg, c.msg);
        EXPECT_EQ(response.uid, c.uid);
        EXPECT_EQ(response.cid, c.cid);
        EXPECT_EQ(response.pid, c.pid);
        EXPECT_EQ(response.companyName, c.company);
        EXPECT_EQ(response.isBlack, c.black);
        EXPECT_EQ(response.type, c.type);
        EXPECT_EQ(response.robotName, c.robotName);
        EXPECT_EQ(response.robotLogo, c.robotLogo);
        EXPECT_EQ(response.robotHelloWord, c.greeting);
        EXPECT_EQ(response.requiredChangMode, c.change);
        // These two hold for every body, the full one included: a response names no sender and
        // encodes to nothing.
        EXPECT_FALSE(response.getSenderUserInfo());
        EXPECT_EQ(response.encode(), std::nullopt);
    }
}

TEST(VXCustomServiceContentsTest, ChangeResponsesDecode) {
    struct Case {
        std::optional<std::string> body;
        int result;
        Text errMsg;
    };
    // A false code gives result 2 and keeps msg as the error text. A true code takes the result
    // from data.status and drops msg, so status 4 gives 4 and no text. Where neither applies, as
    // with an array, data that is no object, or no body, the result stays 0.
    const std::vector<Case> cases = {
        {R"({"code":false,"msg":"m"})", 2, "m"},
        {R"({"code":true,"data":{"status":4},"msg":"ignored"})", 4, {}},
        {R"({"code":1,"data":{"status":"3"}})", 3, {}},
        {R"({"code":true,"data":"x"})", 0, {}},
        {R"({"code":false})", 2, {}},
        {std::string("[]"), 0, {}},
        {std::nullopt, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.value_or("(nothing)"));
        VXCSChangeModeResponseMessage response;
        response.decodeWithData(c.body);
        EXPECT_EQ(response.result, c.result);
        EXPECT_EQ(response.errMsg, c.errMsg);
    }
}

TEST(VXCustomServiceContentsTest, ChangeRequestAndLeaveCarryOnlyTheSetIdentifiers) {
    VXCSChangeModeMessage request;
    // Unset identifiers are left out of the body instead of being written as null: nothing set
    // gives {}, and cid alone gives just the key sid.
    EXPECT_EQ(request.encode(), "{}");
    request.cid = "s1";
    EXPECT_EQ(request.encode(), R"({"sid":"s1"})");
    VXCSSuspendMessage leave;
    leave.uid = "u";
    leave.cid = "s";
    leave.pid = "p";
    // Parsed before comparing, so the order in which encode writes the keys does not matter.
    EXPECT_EQ(nlohmann::json::parse(*leave.encode()), (nlohmann::json{{"uid", "u"}, {"sid", "s"}, {"pid", "p"}}));
    // Nothing is read back into a content the client only sends.
    leave.decodeWithData(R"({"uid":"other"})");
    EXPECT_EQ(leave.uid, "u");
    EXPECT_EQ(VXCSChangeModeMessage::getObjectName(), "VX:CSCha");
    EXPECT_EQ(VXCSSuspendMessage::getObjectName(), "VX:CsSp");
}

}  // namespace
