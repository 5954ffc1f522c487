#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace base {
class Queue;
}  // namespace base

class VXStateMachine;

// A named state of a VXStateMachine with its three handlers. A handler answers true when it
// has dealt with the call; false lets the super-state's same handler stand in (one level only:
// the super-state's answer is not looked at).
class VXState : public std::enable_shared_from_this<VXState> {
  public:
    using EnterBlock = std::function<bool(VXStateMachine& machine)>;
    using EventHandlerBlock =
        std::function<bool(VXStateMachine& machine, long event, const std::any& object, const std::any& extra)>;
    using LeaveBlock = std::function<bool(VXStateMachine& machine)>;

    static std::shared_ptr<VXState> stateWithName(std::string name, EnterBlock enter, EventHandlerBlock eventHandler,
                                                  LeaveBlock leave);

    // Makes subState a sub-state of this one, then logs "error, cycle sbuState" when that made
    // a cycle (the link stays: the caller must not build one).
    void addSubState(const std::shared_ptr<VXState>& subState);

    [[nodiscard]] const EnterBlock& enterBlock() const { return enterBlock_; }
    void setEnterBlock(EnterBlock block) { enterBlock_ = std::move(block); }
    [[nodiscard]] const EventHandlerBlock& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(EventHandlerBlock block) { eventHandlerBlock_ = std::move(block); }
    [[nodiscard]] const LeaveBlock& leaveBlock() const { return leaveBlock_; }
    void setLeaveBlock(LeaveBlock block) { leaveBlock_ = std::move(block); }
    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::shared_ptr<VXState>& superState() const { return superState_; }
    void setSuperState(std::shared_ptr<VXState> state) { superState_ = std::move(state); }
    // A back reference for the handlers' use; the machine does not set it.
    [[nodiscard]] std::shared_ptr<VXStateMachine> stateMachine() const { return stateMachine_.lock(); }
    void setStateMachine(std::weak_ptr<VXStateMachine> machine) { stateMachine_ = std::move(machine); }

  private:
    EnterBlock enterBlock_;
    EventHandlerBlock eventHandlerBlock_;
    LeaveBlock leaveBlock_;
    std::string name_;
    std::shared_ptr<VXState> superState_;
    std::weak_ptr<VXStateMachine> stateMachine_;
};

// A small state machine: states by name, events handled one after another on the machine's
// own serial queue (labelled with its name). switchTo, the push and pop operations and
// registerState run on the caller's thread; handlers call them from inside an event handler,
// that is on the work queue. The current state may be read from any thread.
class VXStateMachine : public std::enable_shared_from_this<VXStateMachine> {
    struct Passkey {};

  public:
    // object: what the machine serves, held weakly (may be empty).
    static std::shared_ptr<VXStateMachine> initWithObject(std::weak_ptr<void> object, std::string name);
    VXStateMachine(Passkey, std::weak_ptr<void> object, std::string name);

    [[nodiscard]] std::shared_ptr<void> object() const { return object_.lock(); }
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] base::Queue& workQueue() const { return *workQueue_; }
    [[nodiscard]] std::shared_ptr<VXState> currentState() const;
    [[nodiscard]] std::map<std::string, std::shared_ptr<VXState>> states() const;

    // false, without change, when a state of that name is registered; the first state
    // registered becomes the current one.
    bool registerState(const std::shared_ptr<VXState>& state);
    // Sets the current state, running no handler.
    void setInitialState(std::shared_ptr<VXState> state);

    // Queue the current state's enter handler / event handler on the work queue.
    void start();
    void onEvent(long event, std::any object = {}, std::any extra = {});

    // Leave the current state, make state current, enter it (also when it is the current one).
    void switchTo(const std::shared_ptr<VXState>& state);
    // Enters a sub-state of the current state without leaving the current one; false when
    // state is not a sub-state of it.
    bool pushToSubstate(const std::shared_ptr<VXState>& state);
    // Leaves the current sub-state back to its super-state (whose enter handler does not run);
    // false at a state without super-state.
    bool popSubstate();
    // count times popSubstate(); true at once for 0 or less, false at the first state without
    // super-state (the levels popped until then stay popped).
    bool popSubstate(long count);

  private:
    std::weak_ptr<void> object_;
    std::string name_;
    std::shared_ptr<base::Queue> workQueue_;
    mutable std::mutex mutex_;  // guards currentState_ and states_
    std::shared_ptr<VXState> currentState_;
    std::map<std::string, std::shared_ptr<VXState>> states_;
};
