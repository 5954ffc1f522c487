// The store against a plain in-memory model: many random operations and reopenings, with
// the counts, the conversation list, history and the sync time checked after each one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "platform/base/Clock.h"
#include "tests/im/engine/StoreFixture.h"

using storetest::kAllTypes;
using Vexaro::ConversationRecord;
using Vexaro::MessageRecord;

namespace {

using Key = std::pair<std::string, int32_t>;

struct ModelMessage {
    Key conversation;
    std::string sender;
    int64_t sendTime = 0;
    std::string uid;
    int unreadFlag = 0;
    int32_t readStatus = 0;
};

struct ModelConversation {
    int64_t lastTime = 0;
    bool top = false;
};

struct Model {
    std::map<int64_t, ModelMessage> messages;
    std::map<Key, ModelConversation> conversations;
    int64_t syncTime = 0;

    bool IsDuplicate(const ModelMessage& m) const {
        return std::any_of(messages.begin(), messages.end(), [&](const auto& entry) {
            const ModelMessage& o = entry.second;
            return (!m.uid.empty() && o.uid == m.uid) ||
                   (o.sendTime == m.sendTime && o.sender == m.sender && o.conversation == m.conversation);
        });
    }
    int Count(const Key& key, bool unreadOnly) const {
        return static_cast<int>(std::count_if(messages.begin(), messages.end(), [&](const auto& entry) {
            return entry.second.conversation == key && (!unreadOnly || entry.second.unreadFlag == 0);
        }));
    }
    int TotalUnread() const {
        return static_cast<int>(std::count_if(messages.begin(), messages.end(), [](const auto& entry) {
            return entry.second.unreadFlag == 0 && entry.second.conversation.second != 5;
        }));
    }
    // Newest send time of a conversation, -1 without messages.
    int64_t Newest(const Key& key) const {
        int64_t newest = -1;
        for (const auto& [id, m] : messages) {
            if (m.conversation == key) newest = std::max(newest, m.sendTime);
        }
        return newest;
    }
    void ClearUnread(const Key& key) {
        for (auto& [id, m] : messages) {
            if (m.conversation != key) continue;
            m.unreadFlag = 1;
            if (m.readStatus == 0) m.readStatus = 1;
        }
    }
};

const Key kPlaceholder{Vexaro::MessageStore::kGroupPlaceholderId, 3};

}  // namespace

class StoreAgainstModel : public StoreFixture {
  protected:
    void Insert(std::mt19937& random, bool received) {
        static const char* targets[] = {"a", "b", "c"};
        static const int32_t types[] = {1, 3, 5};
        static const char* senders[] = {"x", "y"};
        ModelMessage m;
        m.conversation = {targets[random() % 3], types[random() % 3]};
        m.sender = received ? senders[random() % 2] : "me";
        m.sendTime = 1000 * (1 + static_cast<int64_t>(random() % 40));
        if (random() % 2 != 0) m.uid = "u" + std::to_string(random() % 80);
        const int notCounted = static_cast<int>(random() % 3 == 0);
        m.unreadFlag = received ? notCounted : 1;
        m.readStatus = received ? 0 : 1;

        const int64_t id = store.InsertMessage({.targetId = m.conversation.first,
                                                .type = m.conversation.second,
                                                .objectName = "VX:TxtMsg",
                                                .senderId = m.sender,
                                                .content = "{\"n\":" + std::to_string(m.sendTime) + "}",
                                                .received = received,
                                                .notCounted = notCounted,
                                                .sentStatus = 30,
                                                .sentTime = m.sendTime,
                                                .messageUId = m.uid});
        if (model.IsDuplicate(m)) {
            ASSERT_EQ(id, -1);
            return;
        }
        ASSERT_GT(id, 0);
        ASSERT_TRUE(model.messages.empty() || id > model.messages.rbegin()->first);
        model.messages[id] = m;
        model.conversations.try_emplace(m.conversation, ModelConversation{m.sendTime, false});
        if (m.conversation.second == 3)
            model.conversations.try_emplace(kPlaceholder, ModelConversation{m.sendTime});
    }

    int64_t AnyId(std::mt19937& random) {
        if (model.messages.empty()) return 424242;
        auto it = model.messages.begin();
        std::advance(it, random() % model.messages.size());
        return it->first;
    }

    Key AnyConversation(std::mt19937& random) {
        static const Key keys[] = {{"a", 1}, {"b", 3}, {"c", 5}, {"a", 3}, {"b", 1}};
        return keys[random() % 5];
    }

    void Step(std::mt19937& random) {
        switch (random() % 12) {
            case 0:
            case 1:
            case 2:
                Insert(random, true);
                break;
            case 3:
                Insert(random, false);
                break;
            case 4: {
                const int64_t id = AnyId(random);
                const int32_t status = static_cast<int32_t>(random() % 3);
                ASSERT_TRUE(store.SetMessageReceivedStatus(id, status));
                if (auto it = model.messages.find(id); it != model.messages.end()) {
                    it->second.readStatus = status;
                    it->second.unreadFlag = status > 0 ? 1 : 0;
                }
                break;
            }
            case 5: {
                const Key key = AnyConversation(random);
                ASSERT_TRUE(store.ClearMessagesUnreadStatus(key.first, key.second));
                model.ClearUnread(key);
                break;
            }
            case 6: {
                const Key key = AnyConversation(random);
                ASSERT_TRUE(store.RemoveConversation(key.first, key.second));
                model.conversations.erase(key);
                model.ClearUnread(key);
                break;
            }
            case 7: {
                const int64_t ids[] = {AnyId(random), AnyId(random)};
                ASSERT_TRUE(store.DeleteMessages(ids));
                for (int64_t id : ids) model.messages.erase(id);
                break;
            }
            case 8: {
                const Key key = AnyConversation(random);
                const bool top = random() % 2 == 0;
                ASSERT_TRUE(store.SetConversationToTop(key.first, key.second, top));
                if (auto it = model.conversations.find(key); it != model.conversations.end()) {
                    it->second.top = top;
                    if (top) it->second.lastTime = storetest::ClockMillis();
                }
                break;
            }
            case 9: {
                const int64_t time = static_cast<int64_t>(random() % 1000);
                EXPECT_EQ(store.SetSyncTime(time), time > model.syncTime);
                model.syncTime = std::max(model.syncTime, time);
                break;
            }
            case 10:
                store.Close();
                ASSERT_TRUE(store.Open(dir, "me"));
                break;
            default:
                base::Clock::advance(1);
                break;
        }
    }

    void Check() {
        ASSERT_EQ(store.GetTotalUnreadCount(), model.TotalUnread());
        int64_t sync = 0;
        if (model.syncTime > 0) {
            ASSERT_TRUE(store.GetSyncTime(sync));
            ASSERT_EQ(sync, model.syncTime);
        }

        std::unique_ptr<ConversationRecord[]> records;
        int count = 0;
        std::set<Key> listed;
        if (store.GetConversationList(kAllTypes, records, count)) {
            std::pair<int, int64_t> previous{INT32_MAX, INT64_MAX};
            for (int i = 0; i < count; ++i) {
                const ConversationRecord& r = records[i];
                const Key key{r.targetId.ToString(), r.conversationType};
                ASSERT_TRUE(model.conversations.count(key)) << key.first << "/" << key.second;
                const ModelConversation& c = model.conversations.at(key);
                listed.insert(key);
                ASSERT_EQ(r.isTop != 0, c.top);
                ASSERT_EQ(r.unreadCount, model.Count(key, true));
                const int64_t newest = model.Newest(key);
                ASSERT_EQ(r.latestMessage.messageId == -1, newest == -1);
                const int64_t sortKey = newest == -1 ? c.lastTime : newest;
                ASSERT_EQ(r.latestMessage.sentTime, sortKey);
                const std::pair<int, int64_t> current{r.isTop, sortKey};
                ASSERT_LE(current, previous);
                previous = current;
            }
        }
        std::set<Key> expected;
        for (const auto& [key, c] : model.conversations) {
            if (key != kPlaceholder) expected.insert(key);
        }
        ASSERT_EQ(listed, expected);

        for (const Key& key : {Key{"a", 1}, Key{"b", 3}, Key{"c", 5}}) {
            ASSERT_EQ(store.CountMessages(key.first, key.second, false), model.Count(key, false));
            std::unique_ptr<MessageRecord[]> page;
            int pageCount = 0;
            std::set<int64_t> ids;
            if (store.LoadHistoryMessages(key.first, key.second, "", -1, 1000, page, pageCount)) {
                for (int i = 0; i < pageCount; ++i) {
                    ids.insert(page[i].messageId);
                    const ModelMessage& m = model.messages.at(page[i].messageId);
                    ASSERT_EQ(page[i].sentTime, m.sendTime);
                    ASSERT_EQ(page[i].senderId.ToString(), m.sender);
                    ASSERT_EQ(page[i].readStatus, m.readStatus);
                    ASSERT_EQ(page[i].messageUId.ToString(), m.uid);
                }
            }
            std::set<int64_t> modelIds;
            for (const auto& [id, m] : model.messages) {
                if (m.conversation == key) modelIds.insert(id);
            }
            ASSERT_EQ(ids, modelIds);
        }
    }

    Model model;
};

TEST_F(StoreAgainstModel, RandomOperationsAndReopeningsAgreeWithTheModel) {
    for (unsigned seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        for (int step = 0; step < 400; ++step) {
            ASSERT_NO_FATAL_FAILURE(Step(random)) << "step " << step;
            ASSERT_NO_FATAL_FAILURE(Check()) << "step " << step;
        }
        // The walk really stored and listed things.
        EXPECT_GT(model.messages.size(), 30u);
        EXPECT_GE(model.conversations.size(), 3u);
        // Next seed on a clean store.
        const int32_t types[] = {1, 2, 3, 4, 5, 6, 7, 8};
        ASSERT_TRUE(store.ClearConversations(types));
        model = Model{};
        int64_t stored = 0;  // the sync time stays: it never moves back
        ASSERT_TRUE(store.GetSyncTime(stored));
        model.syncTime = stored;
    }
}
