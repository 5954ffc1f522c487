/*
 * Checks how the user and group caches, the two loaders, the app's data sources and the observing
 * cells work together. A load that misses registers the cell, returns null and asks the provider,
 * which stores the completion; the test later calls it with an info or null, and the loader posts
 * the outcome to the cell. Because the test decides when and on which thread an answer arrives,
 * late, repeated and cross-thread answers can be staged exactly. The later tests deal with
 * lifetime: cells that move work to the main queue, that are released in mid-answer, or that
 * vanish without unregistering.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "im/client/VXGroup.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXGroupCache.h"
#include "im/kit/core/VXGroupLoader.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "im/kit/core/VXUserInfoLoader.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitLimits.h"

namespace {

using UserCompletion = std::function<void(std::shared_ptr<VXUserInfo>)>;
using GroupCompletion = std::function<void(std::shared_ptr<VXGroup>)>;

// The app's side: keeps every request until the test answers it.
struct InfoProvider : VXIMUserInfoDataSource, VXIMGroupInfoDataSource, VXIMGroupUserInfoDataSource {
    // Nothing is answered here, so the load or fetch that asked has already returned null by the
    // time the test calls the stored completion.
    void getUserInfoWithUserId(const std::string& userId, UserCompletion completion) override {
        userRequests.emplace_back(userId, std::move(completion));
    }
    void getUserInfoWithUserId(const std::string& userId, const std::string& groupId,
                               UserCompletion completion) override {
        // User and group are joined into one label, such as "561207@800001", so that member
        // requests fit the same pair type as the others.
        memberRequests.emplace_back(userId + "@" + groupId, std::move(completion));
    }
    void getGroupInfoWithGroupId(const std::string& groupId, GroupCompletion completion) override {
        groupRequests.emplace_back(groupId, std::move(completion));
    }
    // Requests stay in the order they were made and are not removed when answered, so tests pick
    // them by index and count them to prove that a read did or did not ask.
    std::vector<std::pair<std::string, UserCompletion>> userRequests;
    std::vector<std::pair<std::string, UserCompletion>> memberRequests;
    std::vector<std::pair<std::string, GroupCompletion>> groupRequests;
};

// A cell: writes down what it hears, as "<method> <id> <name>".
struct Cell : VXUserInfoLoaderObserver, VXGroupLoaderObserver {
    // The cell may have registered with either loader, so it leaves both. Removal goes by address
    // and must be done while the object still exists.
    ~Cell() override {
        VXUserInfoLoader::sharedLoader().removeObserver(this);
        VXGroupLoader::shareInstance().removeObserver(this);
    }
    static std::string describe(const base::Notification& n) {
        // The notification owns its object, so a copy kept for later still has it.
        auto info = n.objectAs<VXUserInfo>();
        // Comparing the owning pointer with the raw n.object makes sure both name the same info.
        // An object posted without ownership would turn into "no owned user" in the expected
        // lines.
        if (!info || info.get() != n.object) return "no owned user";
        // A dash marks a missing id or name, so a failure for 561207 reads "failed 561207 -".
        return info->userId().value_or("-") + " " + info->storedName().value_or("-");
    }
    void userInfoDidLoad(const base::Notification& n) override {
        heard.push_back("loaded " + describe(n));
    }
    void userInfoFailToLoad(const base::Notification& n) override {
        heard.push_back("failed " + describe(n));
    }
    void groupUserInfoDidLoad(const base::Notification& n) override {
        // The group id is taken from the notification's values, since the object describes only
        // the user.
        heard.push_back("member loaded " + describe(n) + " in " +
                        n.value<std::string>("groupId"));
    }
    void groupUserInfoFailToLoad(const base::Notification& n) override {
        heard.push_back("member failed " + describe(n) + " in " +
                        n.value<std::string>("groupId"));
    }
    void groupDidLoad(const base::Notification& n) override {
        auto group = n.objectAs<VXGroup>();
        // Leaves just this handler on a null group; nothing is added to heard, so the comparison
        // in the test fails as well.
        ASSERT_TRUE(group);
        const auto& g = *group;
        heard.push_back("group loaded " + g.groupId.value_or("-") + " " + g.groupName.value_or("-"));
    }
    void groupFailToLoad(const base::Notification& n) override {
        auto group = n.objectAs<VXGroup>();
        ASSERT_TRUE(group);
        const auto& g = *group;
        heard.push_back("group failed " + g.groupId.value_or("-") + " " + g.groupName.value_or("-"));
    }
    std::vector<std::string> heard;
};

// The third argument is the same for every user, so tests tell infos apart by id and name alone.
// The id is optional because an info without one is a case of its own.
std::shared_ptr<VXUserInfo> user(std::optional<std::string> id, std::string name) {
    return std::make_shared<VXUserInfo>(std::move(id), std::move(name), "http://127.0.0.1/p.png");
}

// GoogleTest builds a new fixture for each test, so every test starts with a provider that has no
// recorded requests. The fixture has to hold the provider, because VXIM refers to its data sources
// weakly and they would otherwise be gone as soon as SetUp returned.
class VXInfoCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& im = VXIM::sharedVXIM();
        // One provider plays all three roles; each cast picks the interface that the setter
        // expects.
        im.setUserInfoDataSource(std::static_pointer_cast<VXIMUserInfoDataSource>(provider));
        im.setGroupInfoDataSource(std::static_pointer_cast<VXIMGroupInfoDataSource>(provider));
        im.setGroupUserInfoDataSource(std::static_pointer_cast<VXIMGroupUserInfoDataSource>(provider));
    }
    std::shared_ptr<InfoProvider> provider = std::make_shared<InfoProvider>();
    VXUserInfoCache& cache = VXUserInfoCache::sharedCache();
};

TEST_F(VXInfoCacheTest, CachesKeepWhatWasInsertedUntilCleared) {
    cache.insertOrUpdateUserInfo(user("238514", "林晓"), "238514");
    cache.insertOrUpdateUserInfo(user("238514", "林晓月"), "238514");  // replaces
    cache.insertOrUpdateUserInfo(nullptr, "561207");                   // ignored
    // The member entry is stored under user and group together, which is why the same user in
    // group 800002 is a miss below.
    cache.insertOrUpdateGroupUserInfo(user("561207", "群里的周"), "561207", "800001");
    EXPECT_EQ(cache.fetchUserInfo("238514")->storedName(), "林晓月");
    EXPECT_EQ(cache.fetchGroupUserInfo("561207", "800001")->storedName(), "群里的周");
    EXPECT_EQ(cache.fetchGroupUserInfo("561207", "800002"), nullptr);

    auto& groups = VXGroupCache::shareInstace();
    groups.insertOrUpdateGroup(std::make_shared<VXGroup>(VXGroup::initWithGroupId("800001", "金匠群", "")), "800001");
    EXPECT_EQ(groups.getGroupByGroupId("800001")->groupName, "金匠群");
    // A group miss asks nobody; only the loader asks the app.
    EXPECT_EQ(groups.getGroupByGroupId("800009"), nullptr);
    EXPECT_TRUE(provider->groupRequests.empty());

    // Missed reads of user or member info make the cache ask the provider, so what has been
    // recorded so far is dropped before the caches are cleared.
    provider->userRequests.clear();
    provider->memberRequests.clear();
    cache.clearCache();
    groups.clearCache();
    // These reads miss again, and since nobody answers the requests they cause, null is the final
    // result here.
    EXPECT_EQ(cache.fetchUserInfo("238514"), nullptr);
    EXPECT_EQ(cache.fetchGroupUserInfo("561207", "800001"), nullptr);
    EXPECT_EQ(groups.getGroupByGroupId("800001"), nullptr);
}

TEST_F(VXInfoCacheTest, AMissAsksTheAppAndItsAnswerFillsTheCacheForTheNextRead) {
    // The provider only stores the completion, so the first read returns null whatever the answer
    // will be.
    EXPECT_EQ(cache.fetchUserInfo("238514"), nullptr);
    EXPECT_EQ(cache.fetchUserInfo("69135588"), nullptr);
    ASSERT_EQ(provider->userRequests.size(), 2u);
    // The answer is kept under the requested id; an info without id is not kept.
    provider->userRequests[0].second(user("other-id", "林晓"));
    provider->userRequests[1].second(user(std::nullopt, "无名"));
    // The info called itself "other-id" but is found under 238514, the id that was asked for.
    EXPECT_EQ(cache.fetchUserInfo("238514")->storedName(), "林晓");
    EXPECT_EQ(cache.fetchUserInfo("69135588"), nullptr);
    // Two requests came from the first misses and one from the read just above; the successful
    // read of 238514 added none.
    EXPECT_EQ(provider->userRequests.size(), 3u);  // the second miss asked again
}

TEST_F(VXInfoCacheTest, EachCellHearsOnlyTheAnswersToItsOwnRequests) {
    auto first = std::make_shared<Cell>();
    auto second = std::make_shared<Cell>();
    auto& loader = VXUserInfoLoader::sharedLoader();
    EXPECT_EQ(loader.loadUserInfo("238514", first), nullptr);
    // A miss asks twice (the cache's fetch and the loader); only the loader's answer is posted.
    ASSERT_EQ(provider->userRequests.size(), 2u);
    // Each miss adds two requests, first the cache's and then the loader's: indexes 0 and 1 belong
    // to the first cell, 2 and 3 to the second.
    EXPECT_EQ(loader.loadUserInfo("561207", second), nullptr);
    ASSERT_EQ(provider->userRequests.size(), 4u);

    // Index 0 is the cache's own request. Its answer may fill the cache but is not posted, so the
    // cell stays silent.
    provider->userRequests[0].second(user("238514", "林晓"));
    EXPECT_TRUE(first->heard.empty());
    provider->userRequests[1].second(user("238514", "林晓"));
    // A null answer becomes a failure whose object still carries the requested id, so the cell can
    // tell which load failed.
    provider->userRequests[3].second(nullptr);
    EXPECT_EQ(first->heard, (std::vector<std::string>{"loaded 238514 林晓"}));
    EXPECT_EQ(second->heard, (std::vector<std::string>{"failed 561207 -"}));

    // A hit answers at once, with no registration and no notification.
    EXPECT_EQ(loader.loadUserInfo("238514", second)->storedName(), "林晓");
    // Still the four requests of the two misses, so the hit asked nobody.
    EXPECT_EQ(provider->userRequests.size(), 4u);
    // The hash is the decimal text of the address of the cell's VXUserInfoLoaderObserver part.
    // Cell has two base classes whose addresses can differ, so the cast to the right base has to
    // come before the conversion to an integer.
    EXPECT_EQ(VXUserInfoLoader::observerHash(first.get()),
              std::to_string(static_cast<long>(
                  reinterpret_cast<std::intptr_t>(static_cast<VXUserInfoLoaderObserver*>(first.get())))));
}

TEST_F(VXInfoCacheTest, ACellAskingTwiceHearsEachLaterPostTwiceUntilItRemovesItself) {
    auto cell = std::make_shared<Cell>();
    auto& loader = VXUserInfoLoader::sharedLoader();
    loader.loadUserInfo("69135588", cell);
    // The second load is neither merged with the first nor refused: it registers the cell again
    // and makes two more requests, four in all.
    loader.loadUserInfo("69135588", cell);
    ASSERT_EQ(provider->userRequests.size(), 4u);
    provider->userRequests[1].second(user(std::nullopt, "没有编号"));  // an info without id fails
    // A single answer was given, but the cell is registered twice for this id and so hears it
    // twice.
    EXPECT_EQ(cell->heard, (std::vector<std::string>{"failed 69135588 -", "failed 69135588 -"}));
    EXPECT_EQ(cache.fetchUserInfo("69135588"), nullptr);  // and is not cached

    // One call drops both registrations; if one were left, the answer below would add a third
    // line.
    loader.removeObserver(cell.get());
    provider->userRequests[3].second(user("69135588", "陈师傅"));
    EXPECT_EQ(cell->heard.size(), 2u);
}

TEST_F(VXInfoCacheTest, AMemberThatFailedOnceIsANamelessPlaceholderUntilRefreshed) {
    auto cell = std::make_shared<Cell>();
    auto& loader = VXUserInfoLoader::sharedLoader();
    EXPECT_EQ(loader.loadGroupUserInfo("561207", "800001", cell), nullptr);
    // Member misses ask twice like user misses, the cache first and the loader second, so index 1
    // is the request whose answer gets posted.
    ASSERT_EQ(provider->memberRequests.size(), 2u);
    provider->memberRequests[1].second(nullptr);
    EXPECT_EQ(cell->heard, (std::vector<std::string>{"member failed 561207 - in 800001"}));

    // After the failure the same load returns an object at once: an info without a name. The
    // request count stays at 2, so a member the app does not know is not asked for over and over.
    auto placeholder = loader.loadGroupUserInfo("561207", "800001", cell);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->storedName(), std::nullopt);
    EXPECT_EQ(provider->memberRequests.size(), 2u);

    // An ordinary insert replaces the placeholder, and the next load returns the real name.
    cache.insertOrUpdateGroupUserInfo(user("561207", "周师傅"), "561207", "800001");
    EXPECT_EQ(loader.loadGroupUserInfo("561207", "800001", cell)->storedName(), "周师傅");

    auto other = std::make_shared<Cell>();
    loader.loadGroupUserInfo("238514", "800001", other);
    // Requests 0 and 1 came from 561207, and the placeholder and the refreshed entry asked
    // nothing. This load therefore made 2 and 3, and 3 is the loader's.
    provider->memberRequests[3].second(user("238514", "林晓"));
    EXPECT_EQ(other->heard, (std::vector<std::string>{"member loaded 238514 林晓 in 800001"}));
}

TEST_F(VXInfoCacheTest, GroupLoaderAsksTheAppOnAMissAndAnswersWithAPlaceholderWhenItKnowsNothing) {
    auto cell = std::make_shared<Cell>();
    auto other = std::make_shared<Cell>();
    auto& loader = VXGroupLoader::shareInstance();
    EXPECT_EQ(loader.loadGroupByGroupId("800001", cell), nullptr);
    EXPECT_EQ(loader.loadGroupByGroupId("800002", other), nullptr);
    // Two misses make just two requests, since the group cache does not ask on its own. Here index
    // 0 belongs to cell and index 1 to other.
    ASSERT_EQ(provider->groupRequests.size(), 2u);
    provider->groupRequests[0].second(std::make_shared<VXGroup>(VXGroup::initWithGroupId("800001", "金匠群", "")));
    provider->groupRequests[1].second(nullptr);
    EXPECT_EQ(cell->heard, (std::vector<std::string>{"group loaded 800001 金匠群"}));
    // The failure carries a group that has its id but no name, hence the dash.
    EXPECT_EQ(other->heard, (std::vector<std::string>{"group failed 800002 -"}));
    EXPECT_EQ(loader.loadGroupByGroupId("800001", other)->groupName, "金匠群");
    // Unlike a failed member, a failed group leaves nothing in the cache.
    EXPECT_EQ(VXGroupCache::shareInstace().getGroupByGroupId("800002"), nullptr);

    // Without a data source nothing is asked and nothing heard.
    provider.reset();
    // The fixture's pointer was the last owner, so the weak reference in VXIM is now empty. The
    // load then returns null and does not even post a failure.
    auto lonely = std::make_shared<Cell>();
    EXPECT_EQ(loader.loadGroupByGroupId("800003", lonely), nullptr);
    EXPECT_TRUE(lonely->heard.empty());
}

// A cell as views are: it takes what it heard to the main queue before showing it.
struct HoppingCell : VXUserInfoLoaderObserver {
    ~HoppingCell() override { VXUserInfoLoader::sharedLoader().removeObserver(this); }
    void userInfoDidLoad(const base::Notification& n) override {
        // The task copies n, which keeps the info alive until the main queue gets to it. It holds
        // the cell only by raw pointer, so the cell must outlive the task; the test keeps its
        // reference until the loop has run.
        base::mainQueue().async([this, n] { shown = n.objectAs<VXUserInfo>()->name(); });
    }
    std::string shown;
};

TEST_F(VXInfoCacheTest, AnAnswerFromAnotherThreadReachesTheCellOnTheMainQueueWithItsInfo) {
    auto cell = std::make_shared<HoppingCell>();
    EXPECT_EQ(VXUserInfoLoader::sharedLoader().loadUserInfo("238514", cell), nullptr);
    ASSERT_EQ(provider->userRequests.size(), 2u);
    // The completion is copied into the thread, which therefore does not touch the provider's
    // vector.
    std::thread answering([completion = provider->userRequests[1].second] {
        completion(user("238514", "林晓"));  // the info lives only in the notification now
    });
    answering.join();
    // The answer has been fully handled on the other thread, but the task it queued waits for the
    // main loop, so nothing is shown yet.
    EXPECT_EQ(cell->shown, "");
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cell->shown, "林晓");
}

// What a slow cell and the test tell each other across the answering thread.
struct AnswerGates {
    // Guards all the fields below. The struct is shared by pointer because the test reads it after
    // the cell, which writes to it last in its destructor, is gone.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;   // the cell's handler runs
    bool released = false;  // the cell's owner has let go of it
    // A copy of the cell's own count, kept here so that it can be checked once the cell no longer
    // exists.
    int answers = 0;
    bool destroyed = false;
    bool destroyedOnMainThread = false;
};

// A cell whose handler takes its time: it says it has begun, waits until the test has let go
// of the cell, then writes to the cell.
struct SlowCell : VXUserInfoLoaderObserver, VXGroupLoaderObserver {
    explicit SlowCell(std::shared_ptr<AnswerGates> g) : gates(std::move(g)) {}
    // Unregisters before taking the lock, then records that it ran and on which thread. The lock
    // is released before the gates member is destroyed.
    ~SlowCell() override {
        VXUserInfoLoader::sharedLoader().removeObserver(this);
        VXGroupLoader::shareInstance().removeObserver(this);
        std::lock_guard lock(gates->mutex);
        gates->destroyed = true;
        gates->destroyedOnMainThread = base::RunLoop::isMainThread();
    }
    void userInfoDidLoad(const base::Notification&) override { answer(); }
    void groupUserInfoDidLoad(const base::Notification&) override { answer(); }
    void groupDidLoad(const base::Notification&) override { answer(); }
    // Runs on the answering thread. Waiting gives up the mutex, which lets the test see entered
    // and set released. The predicate covers both a stray wake-up and a release that came first,
    // and the time limit keeps a failed test from hanging.
    void answer() {
        std::unique_lock lock(gates->mutex);
        gates->entered = true;
        gates->changed.notify_all();
        gates->changed.wait_for(lock, std::chrono::duration<double>(kqx::testing::kCrossThreadLimit),
                                [this] { return gates->released; });
        // Deliberately writes to the cell itself after its owner has let go. If the loader did not
        // hold the cell during the handler, this would touch a destroyed object.
        ++answersHere;
        gates->answers = answersHere;
    }
    std::shared_ptr<AnswerGates> gates;
    int answersHere = 0;
};

// The app's data source answers on a thread of its own while the cell's owner lets go of it on
// the main thread. The notification centre does not wait for a handler that already runs when
// the cell removes itself, so the loaders keep the cell whole until its answer is done, and
// the cell goes on the main thread afterwards.
TEST_F(VXInfoCacheTest, ACellLetGoWhileItsAnswerRunsOnAnotherThreadStaysWholeUntilTheAnswerIsDone) {
    // Pairs a load with the answer that completes it, so one scenario runs for user, member and
    // group alike.
    struct Case {
        const char* what;
        std::function<void(const std::shared_ptr<SlowCell>&)> load;
        std::function<void()> answer;
    };
    // Each answer takes the newest request with back(). For user and member that is the loader's,
    // which follows the cache's; for a group there is only the one.
    const Case cases[] = {
        {"user", [](const auto& cell) { VXUserInfoLoader::sharedLoader().loadUserInfo("238514", cell); },
         [this] { provider->userRequests.back().second(user("238514", "林晓")); }},
        {"member",
         [](const auto& cell) {
             VXUserInfoLoader::sharedLoader().loadGroupUserInfo("561207", "800001", cell);
         },
         [this] { provider->memberRequests.back().second(user("561207", "周师傅")); }},
        {"group", [](const auto& cell) { VXGroupLoader::shareInstance().loadGroupByGroupId("800001", cell); },
         [this] {
             provider->groupRequests.back().second(
                 std::make_shared<VXGroup>(VXGroup::initWithGroupId("800001", "金匠群", "")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both caches start empty so that the load misses. A hit would return at once, with no
        // registration and no request to answer.
        cache.clearCache();
        VXGroupCache::shareInstace().clearCache();
        auto gates = std::make_shared<AnswerGates>();
        auto cell = std::make_shared<SlowCell>(gates);
        c.load(cell);
        std::thread answering(c.answer);
        // Checked without stopping: the answering thread is let go and joined all the same.
        EXPECT_TRUE(kqx::testing::waitFor([&] {
            // The lock is held for one look at a time; the handler needs the same mutex to set
            // entered.
            std::lock_guard lock(gates->mutex);
            return gates->entered;
        }));
        // Gives up the test's only reference while the handler is still waiting, so from here on
        // the cell lives only through what the loader holds.
        cell.reset();
        {
            // Set under the mutex so that the handler cannot check the flag and then miss the
            // notification that follows.
            std::lock_guard lock(gates->mutex);
            gates->released = true;
        }
        gates->changed.notify_all();
        answering.join();
        // Runs what the answer left on the main queue, including the final release of the cell.
        // This has to happen before the lock below is taken, because the cell's destructor locks
        // the same mutex.
        base::RunLoop::main().runUntilIdle();
        std::lock_guard lock(gates->mutex);
        // Exactly one answer: the handler ran once and its write to the cell came through.
        EXPECT_EQ(gates->answers, 1);
        EXPECT_TRUE(gates->destroyed);
        EXPECT_TRUE(gates->destroyedOnMainThread);
    }
}

// A cell that went without removing itself is never reached by a later answer.
TEST_F(VXInfoCacheTest, AnAnswerForACellThatIsGoneReachesNobody) {
    // Has no destructor that unregisters, and counts in a shared integer that outlives it. Only
    // the failure handlers are overridden, because every answer in this test is null.
    struct ForgetfulCell : VXUserInfoLoaderObserver, VXGroupLoaderObserver {
        explicit ForgetfulCell(std::shared_ptr<int> c) : calls(std::move(c)) {}
        void userInfoFailToLoad(const base::Notification&) override { ++*calls; }
        void groupUserInfoFailToLoad(const base::Notification&) override { ++*calls; }
        void groupFailToLoad(const base::Notification&) override { ++*calls; }
        std::shared_ptr<int> calls;
    };
    auto calls = std::make_shared<int>(0);
    auto cell = std::make_shared<ForgetfulCell>(calls);
    VXUserInfoLoader::sharedLoader().loadUserInfo("238514", cell);
    VXUserInfoLoader::sharedLoader().loadGroupUserInfo("561207", "800001", cell);
    VXGroupLoader::shareInstance().loadGroupByGroupId("800001", cell);
    // This was the only owner, so the three registrations do not keep the cell alive while no
    // answer is running.
    cell.reset();
    // Answers every stored request, the cache's as well as the loader's, so each path that could
    // reach the cell is tried.
    for (auto& request : provider->userRequests) request.second(nullptr);
    for (auto& request : provider->memberRequests) request.second(nullptr);
    for (auto& request : provider->groupRequests) request.second(nullptr);
    EXPECT_EQ(*calls, 0);
}

}  // namespace
