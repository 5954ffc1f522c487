/*
 * Checks that callables bound with base::whileAlive reach their owner while it exists, fall back
 * to doing nothing afterwards, and hold the owner for the length of a call.
 */
#include "platform/base/WhileAlive.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The base class lets an object passed as a plain reference, as *owner is below, be traced to its
// shared_ptr.
class Counter : public std::enable_shared_from_this<Counter> {
  public:
    void bump() { ++count; }
    int add(int amount) {
        count += amount;
        return count;
    }
    int count = 0;
};

TEST(WhileAliveTest, RunsWithTheOwnerWhileItLivesAndDoesNothingOnceItIsGone) {
    auto owner = std::make_shared<Counter>();
    std::function<void()> bump = base::whileAlive(*owner, &Counter::bump);
    std::function<int(int)> add =
        base::whileAlive(owner, [](Counter& counter, int amount) { return counter.add(amount); });
    std::function<void(const std::string&)> named = base::whileAlive(
        owner, [](Counter& counter, const std::string& text) { counter.count += int(text.size()); });

    bump();
    EXPECT_EQ(add(10), 11);
    named("abc");
    // 1 from bump, 10 from add, 3 for the length of "abc".
    EXPECT_EQ(owner->count, 14);

    std::weak_ptr<Counter> watch = owner;
    owner.reset();
    // The bound callables did not keep it alive.
    EXPECT_TRUE(watch.expired());
    bump();
    named("ignored");
    EXPECT_EQ(add(10), 0);  // a default value when there is no owner to ask
}

TEST(WhileAliveTest, TheOwnerLivesThroughACallThatDropsTheLastOtherReference) {
    auto owner = std::make_shared<Counter>();
    std::weak_ptr<Counter> watch = owner;
    int seen = -1;
    // The starting -1 would mean the body did not run, -2 that the counter died during it.
    auto run = base::whileAlive(owner, [&owner, &seen, watch](Counter& counter) {
        owner.reset();  // the screen's last holder lets go while its action runs
        counter.bump();
        seen = watch.expired() ? -2 : counter.count;
    });
    run();
    EXPECT_EQ(seen, 1);
    // The call's own hold ends when it returns.
    EXPECT_TRUE(watch.expired());
}

}  // namespace
