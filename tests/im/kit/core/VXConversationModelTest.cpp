/*
 * Exercises VXConversationModel, the row object behind one line of a conversation list, in two
 * groups of tests. The first signs in a client, pushes messages through the test server, reads the
 * stored conversations back and turns them into rows, checking which kind a row gets and which
 * fields it takes over. The second needs no client: it builds rows by hand, folds the ones of
 * chosen conversation types into collection rows, and compares the result as short strings.
 * Folding works on the caller's vector in place, so rows are built afresh before every fold.
 */
#include "im/kit/core/VXConversationModel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>

#include "im/client/VXContactNotificationMessage.h"
#include "im/client/VXConversation.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXMessagingTypes.h"
#include "im/client/VXTextMessage.h"
#include "tests/im/client/SignedInClient.h"

namespace {

using clienttest::kGroup;
using clienttest::kPeer;
using Rows = std::vector<std::shared_ptr<VXConversationModel>>;

class VXConversationModelTest : public clienttest::SignedInClientTest {
  protected:
    // The rows the list makes of the stored conversations of the types.
    Rows rowsOf(const std::vector<int>& types) {
        Rows rows;
        // A failed read is reported with EXPECT, because ASSERT cannot be used in a function that
        // returns a value. The value_or below then supplies an empty list, so the loop runs zero
        // times instead of dereferencing nothing.
        const auto list = client().getConversationList(types);
        EXPECT_TRUE(list.has_value());
        for (const auto& conversation : list.value_or(VXIMClient::VXConversationList{})) {
            rows.push_back(VXConversationModel::init(VXConversationModel::modelTypeForConversation(*conversation),
                                                     *conversation, nullptr));
        }
        return rows;
    }
};

// The two senders of type 6 differ only in their last message: the contact notification makes a
// Custom row, the plain text a Normal one. So the type alone does not decide the kind here.
TEST_F(VXConversationModelTest, RowKindsFollowTheConversationTypeAndTheLastContent) {
    signIn();
    const std::string contact =
        R"({"operation":"Request","sourceUserId":"90001","targetUserId":"238514","message":"加个好友"})";
    push(message(kPeer, 1, "VX:TxtMsg", R"({"content":"明天面试"})"));
    push(message(kPeer, 3, "VX:TxtMsg", R"({"content":"群里好"})", kGroup));
    push(message("90001", 6, "VX:ContactNtf", contact));
    push(message("90002", 6, "VX:TxtMsg", R"({"content":"系统通知"})"));

    std::map<std::string, unsigned> kinds;
    // Keyed by target id, so the order of the list does not matter. A target that got no row would
    // read as 0 through operator[] below.
    for (const auto& row : rowsOf({1, 3, 6, 7, 8})) kinds[row->targetId.value_or("")] = row->conversationModelType;
    EXPECT_EQ(kinds[kPeer], VXConversationModelTypeNormal);
    EXPECT_EQ(kinds[kGroup], VXConversationModelTypeNormal);
    EXPECT_EQ(kinds["90001"], VXConversationModelTypeCustom);
    EXPECT_EQ(kinds["90002"], VXConversationModelTypeNormal);

    // Public services by their type, whatever their last content.
    for (unsigned type : {VXConversationTypeAppPublicService, VXConversationTypePublicService}) {
        VXConversation service;
        service.conversationType = type;
        service.targetId = "ps-gold";
        // The same kind of content that gives a type 6 conversation a Custom row. Getting
        // PublicService here shows that the conversation type wins over the content for these two
        // types.
        service.lastestMessage = VXContactNotificationMessage::notificationWithOperation(
            "Request", "90001", "238514", std::nullopt, std::nullopt);
        EXPECT_EQ(VXConversationModel::modelTypeForConversation(service), VXConversationModelTypePublicService)
            << type;
    }
}

TEST_F(VXConversationModelTest, ARowCopiesTheConversationButItsReceivedStatusAndBody) {
    signIn();
    push(message(kPeer, 1, "VX:TxtMsg", R"({"content":"明天面试"})"));
    // Draft and pin are stored before the conversation is fetched, so that the fetched object
    // already carries them when the row is made from it.
    ASSERT_TRUE(client().saveTextMessageDraft(VXConversationTypePrivate, kPeer, "好的"));
    ASSERT_TRUE(client().setConversationToTop(VXConversationTypePrivate, kPeer, true));
    const auto conversation = client().getConversation(VXConversationTypePrivate, kPeer);
    ASSERT_TRUE(conversation);
    // Both fields get values that differ from a new row's 0 and null. Without that, the two checks
    // on them at the end of the copy could not tell a skipped field from a copied one.
    conversation->receivedStatus = 1;
    conversation->jsonDict = std::make_shared<nlohmann::json>(nlohmann::json::object());

    const auto extend = std::make_shared<int>(5);
    const auto row = VXConversationModel::init(VXConversationModelTypeNormal, *conversation, extend);
    // Compares pointers: the row holds the very object that was passed in, not another one equal
    // to 5.
    EXPECT_EQ(row->extend, extend);
    EXPECT_EQ(row->conversationModelType, VXConversationModelTypeNormal);
    EXPECT_EQ(row->conversationType, VXConversationTypePrivate);
    EXPECT_EQ(row->targetId, kPeer);
    EXPECT_EQ(row->conversationTitle, conversation->conversationTitle);
    EXPECT_EQ(row->unreadMessageCount, conversation->unreadMessageCount);
    // Keeps the comparison above from passing merely because both counts are zero.
    EXPECT_GT(row->unreadMessageCount, 0);
    EXPECT_TRUE(row->isTop);
    EXPECT_EQ(row->sentStatus, conversation->sentStatus);
    EXPECT_EQ(row->receivedTime, conversation->receivedTime);
    EXPECT_EQ(row->sentTime, conversation->sentTime);
    EXPECT_EQ(row->draft, "好的");
    EXPECT_EQ(row->objectName, "VX:TxtMsg");
    EXPECT_EQ(row->senderUserId, kPeer);
    EXPECT_EQ(row->senderUserName, conversation->senderUserName);
    EXPECT_GT(row->lastestMessageId, 0);
    // The cast gives null if the last message were of another class, so the ASSERT must come
    // before its content is read.
    auto text = std::dynamic_pointer_cast<VXTextMessage>(row->lastestMessage);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->content, "明天面试");
    EXPECT_EQ(row->receivedStatus, 0u);
    EXPECT_FALSE(row->jsonDict);

    // A conversation without a last message, and a row a subclass builds itself.
    VXConversation empty;
    empty.conversationType = VXConversationTypeGroup;
    empty.targetId = kGroup;
    const auto bare = VXConversationModel::init(VXConversationModelTypeNormal, empty, nullptr);
    EXPECT_FALSE(bare->lastestMessage);
    EXPECT_EQ(bare->lastestMessageId, 0);
    // The overload without a conversation sets the kind and the extend object and leaves the
    // target id unset, for the caller to fill in.
    const auto own = VXConversationModel::init(VXConversationModelTypeCustom, extend);
    EXPECT_EQ(own->conversationModelType, VXConversationModelTypeCustom);
    EXPECT_EQ(own->extend, extend);
    EXPECT_FALSE(own->targetId);
}

// A row of the type with the target id, unread count and pin.
std::shared_ptr<VXConversationModel> row(unsigned type, const std::string& targetId, long unread, bool top = false) {
    auto model = VXConversationModel::init(VXConversationModelTypeNormal, nullptr);
    model->conversationType = type;
    model->targetId = targetId;
    model->unreadMessageCount = unread;
    model->isTop = top;
    // The draft is derived from the target id, so after folding it tells which of the original
    // rows a collection row took it from.
    model->draft = "draft " + targetId;
    return model;
}

// "type:target:unread[*]", a collection row marked with a C.
std::vector<std::string> describe(const Rows& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) {
        // A pinned collection row of type 3 with target A and 3 unread reads "C3:A:3*"; an
        // ordinary unpinned row of type 1 reads "1:B:3".
        out.push_back(std::string(r->conversationModelType == VXConversationModelTypeCollection ? "C" : "") +
                      std::to_string(r->conversationType) + ":" + r->targetId.value_or("") + ":" +
                      std::to_string(r->unreadMessageCount) + (r->isTop ? "*" : ""));
    }
    return out;
}

// With type 3 folded, A (2 unread, pinned) and C (1 unread) become "C3:A:3*" in A's place, and C's
// own row goes. With type 1 folded, B (3) and D (0) become "C1:B:3". The order of the types passed
// in makes no difference, a type with no rows changes nothing, and a type with a single row is not
// among the table's cases.
TEST(VXConversationModelFoldingTest, ACollectionRowStandsWhereItsTypesFirstConversationStood) {
    struct Case {
        const char* name;
        std::vector<unsigned> types;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"groups and privates", {3, 1}, {"C3:A:3*", "C1:B:3"}},
        {"privates first", {1, 3}, {"C3:A:3*", "C1:B:3"}},
        {"groups only", {3}, {"C3:A:3*", "1:B:3", "1:D:0"}},
        {"a type without rows", {2}, {"3:A:2*", "1:B:3", "3:C:1", "1:D:0"}},
        {"nothing folded", {}, {"3:A:2*", "1:B:3", "3:C:1", "1:D:0"}},
    };
    for (const Case& c : cases) {
        Rows rows = {row(3, "A", 2, true), row(1, "B", 3), row(3, "C", 1), row(1, "D", 0)};
        VXConversationModel::foldCollectionRows(rows, c.types);
        EXPECT_EQ(describe(rows), c.expected) << c.name;
    }
    // The collection row keeps its first conversation's draft; a pin anywhere in the type
    // pins it.
    Rows rows = {row(1, "B", 1), row(3, "C", 1), row(1, "D", 4, true)};
    VXConversationModel::foldCollectionRows(rows, {1});
    EXPECT_EQ(describe(rows), (std::vector<std::string>{"C1:B:5*", "3:C:1"}));
    EXPECT_EQ(rows[0]->draft, "draft B");
}

}  // namespace
