#include "im/engine/ListenerCalls.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "tests/im/engine/ReceiveTestSupport.h"

namespace {

using receivetest::Signal;

struct SlotListener {
    std::function<void()> body;
};

void CallListener(Vexaro::ListenerSlot<SlotListener>& slot) {
    slot.Call([](SlotListener& listener) {
        if (listener.body) listener.body();
    });
}

// Each thread, inside a call to one slot's listener, replaces the other slot's listener while
// the other thread is inside a call to it. Neither may wait for the other before its own call
// has returned, or both would wait for ever.
TEST(ListenerSlot, ThreadsReplacingEachOthersListenersInsideTheirCallsDoNotDeadlock) {
    Vexaro::ListenerSlot<SlotListener> first;
    Vexaro::ListenerSlot<SlotListener> second;
    SlotListener firstOld, firstNew, secondOld, secondNew;
    Signal firstInside, secondInside;
    firstOld.body = [&] {
        firstInside.Raise();
        ASSERT_TRUE(secondInside.Wait());
        second.Set(&secondNew);
    };
    secondOld.body = [&] {
        secondInside.Raise();
        ASSERT_TRUE(firstInside.Wait());
        first.Set(&firstNew);
    };
    first.Set(&firstOld);
    second.Set(&secondOld);
    {
        std::jthread one([&] { CallListener(first); });
        std::jthread other([&] { CallListener(second); });
    }

    int reached = 0;
    firstNew.body = [&] { ++reached; };
    secondNew.body = [&] { reached += 10; };
    firstOld.body = secondOld.body = [] { FAIL() << "a replaced listener was called"; };
    CallListener(first);
    CallListener(second);
    EXPECT_EQ(reached, 11);
}

// A listener that clears its slot from inside a call nested in another of its calls (on the
// same thread) returns from both; the slot is empty afterwards.
TEST(ListenerSlot, ClearingFromInsideANestedCallReturns) {
    Vexaro::ListenerSlot<SlotListener> slot;
    SlotListener listener;
    int depth = 0;
    listener.body = [&] {
        if (++depth == 1) {
            CallListener(slot);
            return;
        }
        slot.Set(nullptr);
    };
    slot.Set(&listener);
    CallListener(slot);
    EXPECT_EQ(depth, 2);
    EXPECT_FALSE(slot.IsSet());
}

}  // namespace
