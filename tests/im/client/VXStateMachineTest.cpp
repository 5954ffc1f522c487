/*
 * Checks the rules of the state machine through states that journal their handler calls: which
 * state is current, which handlers run, in what order, and when a super-state answers instead.
 * start and onEvent only queue work, so a test drains the work queue before it reads the journal.
 * switchTo, pushToSubstate, popSubstate and setInitialState have taken effect when they return,
 * and their results are read at once. A state can be made current without being registered, which
 * lets tests begin deep inside a hierarchy.
 */
#include "im/client/VXStateMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Queue.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Records every handler call as "<state>.<handler>" (events as "<state>.event<n>"), and lets a
// test choose which handlers decline.
class Journal {
  public:
    // With accepts false the handlers still record their call and then decline, so the journal
    // shows both the attempt and the fallback. The handlers hold a raw this, so the journal has to
    // outlive any use of its states.
    std::shared_ptr<VXState> state(const std::string& name, bool accepts = true) {
        return VXState::stateWithName(
            name,
            [this, name, accepts](VXStateMachine&) { return note(name + ".enter", accepts); },
            [this, name, accepts](VXStateMachine&, long event, const std::any&, const std::any&) {
                return note(name + ".event" + std::to_string(event), accepts);
            },
            [this, name, accepts](VXStateMachine&) { return note(name + ".leave", accepts); });
    }
    // Returns a copy made under the lock, since handlers may be adding calls on the work queue
    // while a test reads.
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

  private:
    bool note(const std::string& call, bool answer) {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        return answer;
    }
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

using Calls = std::vector<std::string>;

// States named so, each a sub-state of the one before it.
std::vector<std::shared_ptr<VXState>> chain(Journal& journal, const std::vector<std::string>& names) {
    std::vector<std::shared_ptr<VXState>> states;
    for (const auto& name : names) {
        states.push_back(journal.state(name));
        // Links the new state under the one just before it, so the first element is the outermost
        // state and the last the deepest.
        if (states.size() > 1) states[states.size() - 2]->addSubState(states.back());
    }
    return states;
}

// Waits until every task queued on the machine before now has run.
void drain(VXStateMachine& machine) { machine.workQueue().sync([] {}); }

TEST(VXStateMachineTest, FirstRegisteredStateIsCurrentAndNamesAreUnique) {
    Journal journal;
    auto machine = VXStateMachine::initWithObject({}, "test.machine");
    EXPECT_EQ(machine->workQueue().label(), "test.machine");
    EXPECT_EQ(machine->currentState(), nullptr);
    auto idle = journal.state("idle");
    // A different object under a taken name: the refusal goes by name, and the first state stays
    // in the table.
    auto other = journal.state("idle");
    EXPECT_TRUE(machine->registerState(idle));
    EXPECT_FALSE(machine->registerState(other));
    EXPECT_TRUE(machine->registerState(journal.state("busy")));
    EXPECT_EQ(machine->currentState(), idle);
    EXPECT_EQ(machine->states().at("idle"), idle);
    EXPECT_EQ(machine->states().size(), 2u);
    EXPECT_TRUE(journal.calls().empty());  // registering runs no handler

    // Registering made idle current without entering it; the enter handler runs only now, on the
    // work queue.
    machine->start();
    drain(*machine);
    EXPECT_EQ(journal.calls(), (Calls{"idle.enter"}));
}

TEST(VXStateMachineTest, EventsRunInOrderOneAtATimeOnTheWorkQueue) {
    auto machine = VXStateMachine::initWithObject({}, "test.order");
    std::vector<long> seen;  // only touched on the work queue
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> offQueue{false};
    machine->registerState(VXState::stateWithName(
        "only", [](VXStateMachine&) { return true; },
        [&](VXStateMachine& m, long event, const std::any& object, const std::any& extra) {
            // A count above one would mean that a second handler began before this one had
            // finished.
            if (++running > 1) overlapped = true;
            if (!m.workQueue().isCurrent()) offQueue = true;
            // The cast throws unless the value is exactly an int, which is why the loop below
            // converts before multiplying: event 7 carries the int 70.
            EXPECT_EQ(std::any_cast<int>(object), static_cast<int>(event) * 10);
            EXPECT_FALSE(extra.has_value());
            seen.push_back(event);
            --running;
            return true;
        },
        [](VXStateMachine&) { return true; }));
    for (long event = 0; event < 200; ++event) machine->onEvent(event, static_cast<int>(event) * 10);
    drain(*machine);
    // Stops here on a wrong count, because the loop that follows indexes all 200 entries.
    ASSERT_EQ(seen.size(), 200u);
    for (long event = 0; event < 200; ++event) EXPECT_EQ(seen[event], event);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(offQueue);
}

// A declining handler hands the call to its super-state, once: the super-state's answer is
// not passed further up.
TEST(VXStateMachineTest, DecliningHandlersFallBackOneLevel) {
    Journal journal;
    auto machine = VXStateMachine::initWithObject({}, "test.fallback");
    // All three decline, so a fallback that went on past one level would reach top and show up in
    // the journal.
    auto top = journal.state("top", false);
    auto middle = journal.state("middle", false);
    auto leaf = journal.state("leaf", false);
    top->addSubState(middle);
    middle->addSubState(leaf);
    // Only leaf is registered; the fallback follows the super-state links and does not need middle
    // in the machine's table.
    machine->registerState(leaf);
    machine->start();
    machine->onEvent(7);
    drain(*machine);
    EXPECT_EQ(journal.calls(), (Calls{"leaf.enter", "middle.enter", "leaf.event7", "middle.event7"}));

    // An accepting handler ends the call.
    journal.clear();
    auto accepting = journal.state("accepting");
    middle->addSubState(accepting);
    // Makes the state current without running any enter or leave handler, so the journal below
    // holds nothing but the event.
    machine->setInitialState(accepting);
    machine->onEvent(8);
    drain(*machine);
    EXPECT_EQ(journal.calls(), (Calls{"accepting.event8"}));
}

TEST(VXStateMachineTest, SwitchingLeavesWithFallbackAndEntersEvenTheSameState) {
    Journal journal;
    auto machine = VXStateMachine::initWithObject({}, "test.switch");
    auto parent = journal.state("parent");
    // Declines, so leaving it also runs the parent's leave handler, although the parent is not the
    // current state.
    auto child = journal.state("child", false);
    auto outside = journal.state("outside");
    parent->addSubState(child);
    machine->registerState(parent);
    machine->registerState(outside);

    machine->setInitialState(child);
    machine->switchTo(outside);
    EXPECT_EQ(machine->currentState(), outside);
    EXPECT_EQ(journal.calls(), (Calls{"child.leave", "parent.leave", "outside.enter"}));

    journal.clear();
    // Switching to the current state is not skipped: it is left and entered again.
    machine->switchTo(outside);
    EXPECT_EQ(journal.calls(), (Calls{"outside.leave", "outside.enter"}));
}

// Switching from inside an event handler, as the machine's users do.
TEST(VXStateMachineTest, HandlersSwitchOnTheWorkQueue) {
    Journal journal;
    auto machine = VXStateMachine::initWithObject({}, "test.inside");
    auto waiting = journal.state("waiting");
    auto done = journal.state("done");
    // Replaces the journaling event handler, so no "waiting.event1" appears in the expected calls.
    // The target state is captured by value, so the handler keeps it alive.
    waiting->setEventHandlerBlock([done](VXStateMachine& m, long, const std::any&, const std::any&) {
        m.switchTo(done);
        return true;
    });
    machine->registerState(waiting);
    machine->registerState(done);
    machine->onEvent(1);
    // Already queued when the first event switches. The state is looked up when an event runs, not
    // when it is posted, so done receives it.
    machine->onEvent(2);  // handled by the state the first event switched to
    drain(*machine);
    EXPECT_EQ(machine->currentState(), done);
    EXPECT_EQ(journal.calls(), (Calls{"waiting.leave", "done.enter", "done.event2"}));
}

TEST(VXStateMachineTest, PushEntersOnlyADirectSubStateOfTheCurrentOne) {
    Journal journal;
    auto machine = VXStateMachine::initWithObject({}, "test.push");
    const auto states = chain(journal, {"top", "sub", "subsub"});
    const auto& top = states[0];
    const auto& sub = states[1];
    const auto& subsub = states[2];
    auto loose = journal.state("loose");
    machine->registerState(top);

    // The refused pushes change nothing: top stays current and no handler runs.
    EXPECT_FALSE(machine->pushToSubstate(subsub));  // two levels down
    EXPECT_FALSE(machine->pushToSubstate(loose));   // no super-state
    EXPECT_EQ(machine->currentState(), top);
    EXPECT_TRUE(journal.calls().empty());

    EXPECT_TRUE(machine->pushToSubstate(sub));
    // Refused above but accepted now, because the first push made sub the current state.
    EXPECT_TRUE(machine->pushToSubstate(subsub));
    EXPECT_EQ(machine->currentState(), subsub);
    EXPECT_EQ(journal.calls(), (Calls{"sub.enter", "subsub.enter"}));  // top is not left
}

struct PopCase {
    long count;
    // False when the top was reached before count levels had been popped.
    bool answer;
    const char* endsAt;
    std::vector<std::string> calls;
    // Found by the test framework when it prints a parameter, so a failure names the call rather
    // than dumping the struct.
    friend void PrintTo(const PopCase& c, std::ostream* os) { *os << "popSubstate(" << c.count << ")"; }
};

class VXStateMachinePopTest : public ::testing::TestWithParam<PopCase> {};

// From three levels deep (top > sub > subsub > leaf).
TEST_P(VXStateMachinePopTest, PopsLevelsAndStopsAtTheTop) {
    Journal journal;
    auto machine = VXStateMachine::initWithObject({}, "test.pop");
    const auto states = chain(journal, {"top", "sub", "subsub", "leaf"});
    machine->registerState(states.front());
    // Starts at the deepest state without entering anything, so the journal holds only what the
    // pop does.
    machine->setInitialState(states.back());

    EXPECT_EQ(machine->popSubstate(GetParam().count), GetParam().answer);
    EXPECT_EQ(machine->currentState()->name(), GetParam().endsAt);
    EXPECT_EQ(journal.calls(), GetParam().calls);  // super-states are not entered again
}

// The leaf is three levels below top. A count of 3 leaves leaf, subsub and sub; a count of 5 does
// the same, then answers false without undoing them. Zero and negative counts succeed and do
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Counts, VXStateMachinePopTest,
    ::testing::Values(PopCase{0, true, "leaf", {}}, PopCase{-2, true, "leaf", {}},
                      PopCase{1, true, "subsub", {"leaf.leave"}},
                      PopCase{3, true, "top", {"leaf.leave", "subsub.leave", "sub.leave"}},
                      PopCase{5, false, "top", {"leaf.leave", "subsub.leave", "sub.leave"}}));

TEST(VXStateMachineTest, PopAtTheTopAnswersNo) {
    Journal journal;
    auto machine = VXStateMachine::initWithObject({}, "test.top");
    machine->registerState(journal.state("top"));
    // The top state has no super-state to go back to, so it is not left either.
    EXPECT_FALSE(machine->popSubstate());
    EXPECT_TRUE(journal.calls().empty());
}

TEST(VXStateMachineTest, CycleOfSubStatesIsLoggedAndKept) {
    Journal journal;
    auto a = journal.state("a");
    auto b = journal.state("b");
    ::testing::internal::CaptureStderr();
    a->addSubState(b);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ::testing::internal::CaptureStderr();
    // The self-link is reported on stderr but still made, as the superState check shows.
    a->addSubState(a);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error, cycle sbuState\n");
    EXPECT_EQ(a->superState(), a);

    // A loop already there is walked once, not forever.
    auto c = journal.state("c");
    ::testing::internal::CaptureStderr();
    // Walking up from c goes to b, then a, whose super-state is a itself; the walk has to notice
    // the repeat to end. Nothing is logged, since this link does not close a loop.
    b->addSubState(c);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(c->superState(), b);
    a->setSuperState(nullptr);  // let the states go
}

// A state without a handler declines instead of failing.
TEST(VXStateMachineTest, MissingHandlersDecline) {
    Journal journal;
    auto machine = VXStateMachine::initWithObject({}, "test.missing");
    auto parent = journal.state("parent");
    auto bare = VXState::stateWithName("bare", nullptr, nullptr, nullptr);
    parent->addSubState(bare);
    machine->registerState(bare);
    machine->start();
    machine->onEvent(3);
    drain(*machine);
    // The parent appears in both roles: its leave handler stands in for the one bare lacks, then
    // it is entered as the new state.
    machine->switchTo(parent);
    EXPECT_EQ(journal.calls(), (Calls{"parent.enter", "parent.event3", "parent.leave", "parent.enter"}));
}

TEST(VXStateMachineTest, HoldsItsObjectWeakly) {
    auto object = std::make_shared<int>(5);
    auto machine = VXStateMachine::initWithObject(object, "test.object");
    EXPECT_EQ(machine->object(), object);
    // Drops the only lasting strong reference, so a machine that owned its object would still
    // return it on the next line.
    object.reset();
    EXPECT_EQ(machine->object(), nullptr);
}

}  // namespace
