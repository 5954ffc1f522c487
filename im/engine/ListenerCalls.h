#pragma once

#include <atomic>
#include <memory>

namespace Vexaro {

// Keeps count of the calls running into the listeners of one holder, so that replacing or
// dropping a listener can wait until no call reaches it any more.
//
// A holder marks each call with Enter and Leave, and reads its listener after Enter. To
// replace or drop the listener it stores the new one first and then calls
// WaitForEarlierCalls: once that returns, every call that may have read the old listener has
// left. A listener may replace itself, or drop every listener, from inside one of its own
// calls (on any holder): that call cannot be waited for, so the wait is made when the
// thread's outermost listener call returns, before the engine's thread goes on. Two threads
// that do so from inside calls they are making to each other's listeners therefore never
// wait for each other.
class ListenerCalls {
  public:
    ListenerCalls();
    ~ListenerCalls();
    ListenerCalls(const ListenerCalls&) = delete;
    ListenerCalls& operator=(const ListenerCalls&) = delete;

    void Enter();
    void Leave();
    void WaitForEarlierCalls();

  private:
    struct State;
    // Shared with the waits put off to the end of a listener call.
    std::shared_ptr<State> state_;
};

// Enter in the constructor, Leave in the destructor.
class ListenerCall {
  public:
    explicit ListenerCall(ListenerCalls& calls) : calls_(calls) { calls_.Enter(); }
    ~ListenerCall() { calls_.Leave(); }
    ListenerCall(const ListenerCall&) = delete;
    ListenerCall& operator=(const ListenerCall&) = delete;

  private:
    ListenerCalls& calls_;
};

// One long-lived listener (not owned) and its calls: once Set returns, no call reaches the
// listener it replaced (see ListenerCalls for a Set from inside a call).
template <typename Listener>
class ListenerSlot {
  public:
    void Set(Listener* listener) {
        listener_.store(listener);
        calls_.WaitForEarlierCalls();
    }

    // Calls action(listener) when one is set; whether it did.
    template <typename Action>
    bool Call(Action&& action) {
        ListenerCall call(calls_);
        Listener* listener = listener_.load();
        if (listener == nullptr) return false;
        action(*listener);
        return true;
    }

    [[nodiscard]] bool IsSet() const { return listener_.load() != nullptr; }

  private:
    std::atomic<Listener*> listener_{nullptr};
    ListenerCalls calls_;
};

}  // namespace Vexaro
