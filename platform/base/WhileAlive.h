#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace base {

// Binds a callback to its owner's life. The callable returned holds the owner weakly, so that
// a control's action, a timer or a pending answer never keeps a screen alive; called while the
// owner lives it runs `run(owner, arguments...)`, and once the owner is gone it does nothing
// (and returns a default value when `run` returns one). `run` may be anything std::invoke
// takes with the owner first: a lambda taking the owner, or a member function of it.
//
//     button->addTarget(this, ui::ControlEventTouchUpInside,
//                       base::whileAlive(*this, &KQLoginViewController::agreeBtnClick));
//     timer = base::Timer::scheduled(3, true, base::whileAlive(banner, [](Banner& b) { b.next(); }));
//
// Call the result on the thread that may touch the owner; the lock only keeps the owner alive
// for the duration of the call.
template <class Owner, class Run>
auto whileAlive(const std::shared_ptr<Owner>& owner, Run run) {
    return [weak = std::weak_ptr<Owner>(owner), run = std::move(run)](auto&&... arguments) mutable {
        using Result = std::invoke_result_t<Run&, Owner&, decltype(arguments)...>;
        auto locked = weak.lock();
        if constexpr (std::is_void_v<Result>) {
            if (locked) std::invoke(run, *locked, std::forward<decltype(arguments)>(arguments)...);
        } else {
            if (!locked) return Result{};
            return std::invoke(run, *locked, std::forward<decltype(arguments)>(arguments)...);
        }
    };
}

// The same for an owner that is already shared (it derives from std::enable_shared_from_this
// and is held by a std::shared_ptr); `run` gets it as the type given here.
template <class Owner, class Run>
requires requires(Owner& shared) {
    shared.shared_from_this();
}
auto whileAlive(Owner& owner, Run run) {
    return whileAlive(std::static_pointer_cast<Owner>(owner.shared_from_this()), std::move(run));
}

}  // namespace base
