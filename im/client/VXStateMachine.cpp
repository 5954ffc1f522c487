/*
 * Runs a state machine in which a state's parent can stand in for it. start and onEvent queue
 * their work on the machine's serial queue, and the state that is current when the task runs gets
 * the call; switchTo, push and pop run at once on the calling thread. The mutex covers just the
 * reads and writes of the current state and the state table and is not held while a handler runs,
 * so handlers can call back into the machine.
 */
#include "im/client/VXStateMachine.h"

#include <cstdio>
#include <set>

#include "platform/base/Queue.h"

namespace {

// Calls state's handler (picked by accessor); when that declines, the super-state's same
// handler, if it has one, with the same arguments (its answer is not looked at). A state
// without the handler declines rather than failing.
template <class Handler, class... Args>
void callWithFallback(const VXState& state, const Handler& (VXState::*handler)() const, Args&... args) {
    const Handler& own = (state.*handler)();
    if (own && own(args...)) return;
    const auto& super = state.superState();
    if (!super) return;
    // Grandparents are not asked: with A over B over C, an event that C declines reaches B and
    // stops there, even if B returns false.
    const Handler& fallback = (super.get()->*handler)();
    if (fallback) fallback(args...);
}

}  // namespace

std::shared_ptr<VXState> VXState::stateWithName(std::string name, EnterBlock enter, EventHandlerBlock eventHandler,
                                                LeaveBlock leave) {
    auto state = std::make_shared<VXState>();
    state->name_ = std::move(name);
    state->enterBlock_ = std::move(enter);
    state->eventHandlerBlock_ = std::move(eventHandler);
    state->leaveBlock_ = std::move(leave);
    return state;
}

void VXState::addSubState(const std::shared_ptr<VXState>& subState) {
    if (!subState) return;
    // shared_from_this throws unless a shared_ptr already owns this state, as is the case for one
    // made by stateWithName.
    subState->superState_ = shared_from_this();
    // Walk up from here; meeting the new sub-state again means the chain now loops. A loop
    // left by an earlier call is walked once only.
    std::set<const VXState*> seen;
    // Example: with B already under A, adding A under B walks B, then A, and reports the cycle.
    for (const VXState* state = this; state && seen.insert(state).second; state = state->superState_.get()) {
        if (state == subState.get()) {
            std::fprintf(stderr, "error, cycle sbuState\n");
            return;
        }
    }
}

std::shared_ptr<VXStateMachine> VXStateMachine::initWithObject(std::weak_ptr<void> object, std::string name) {
    return std::make_shared<VXStateMachine>(Passkey{}, std::move(object), std::move(name));
}

// Members are initialised in the order of their declaration, so name_ already holds its text when
// it labels the queue; workQueue_ must stay declared after it.
VXStateMachine::VXStateMachine(Passkey, std::weak_ptr<void> object, std::string name)
    : object_(std::move(object)), name_(std::move(name)), workQueue_(base::makeSerialQueue(name_)) {}

std::shared_ptr<VXState> VXStateMachine::currentState() const {
    std::lock_guard lock(mutex_);
    return currentState_;
}

std::map<std::string, std::shared_ptr<VXState>> VXStateMachine::states() const {
    std::lock_guard lock(mutex_);
    return states_;
}

bool VXStateMachine::registerState(const std::shared_ptr<VXState>& state) {
    if (!state) return false;
    std::lock_guard lock(mutex_);
    if (!states_.emplace(state->name(), state).second) return false;
    // A size of 1 means this was the first registration; it then replaces even a state set earlier
    // through setInitialState.
    if (states_.size() == 1) currentState_ = state;
    return true;
}

void VXStateMachine::setInitialState(std::shared_ptr<VXState> state) {
    std::lock_guard lock(mutex_);
    currentState_ = std::move(state);
}

void VXStateMachine::start() {
    // The captured shared_ptr keeps the machine alive until the task has run.
    workQueue_->async([self = shared_from_this()] {
        if (auto state = self->currentState()) callWithFallback(*state, &VXState::enterBlock, *self);
    });
}

void VXStateMachine::onEvent(long event, std::any object, std::any extra) {
    workQueue_->async([self = shared_from_this(), event, object = std::move(object), extra = std::move(extra)] {
        // Looked up when the task runs, not when it was queued: if one event switches from A to B,
        // the next one in the queue goes to B.
        auto state = self->currentState();
        if (!state) return;
        VXStateMachine& machine = *self;
        long value = event;
        callWithFallback(*state, &VXState::eventHandlerBlock, machine, value, object, extra);
    });
}

void VXStateMachine::switchTo(const std::shared_ptr<VXState>& state) {
    // The leave handler runs while the old state is still current, the enter handler once the new
    // one is. A null state leaves the machine without a current state, and events are then
    // dropped.
    if (auto leaving = currentState()) callWithFallback(*leaving, &VXState::leaveBlock, *this);
    setInitialState(state);
    if (state) callWithFallback(*state, &VXState::enterBlock, *this);
}

bool VXStateMachine::pushToSubstate(const std::shared_ptr<VXState>& state) {
    auto current = currentState();
    // Without the superState test, a top-level state could be pushed while there is no current
    // state, since two nulls compare equal.
    if (!state || !state->superState() || state->superState() != current) return false;
    // Unlike in switchTo, the handler is called directly: its answer is ignored, the super-state
    // does not stand in, and the super-state is still current meanwhile.
    if (state->enterBlock()) state->enterBlock()(*this);
    setInitialState(state);
    return true;
}

bool VXStateMachine::popSubstate() {
    auto current = currentState();
    if (!current || !current->superState()) return false;
    if (current->leaveBlock()) current->leaveBlock()(*this);
    setInitialState(current->superState());
    return true;
}

bool VXStateMachine::popSubstate(long count) {
    for (long i = 0; i < count; ++i) {
        if (!popSubstate()) return false;
    }
    return true;
}
