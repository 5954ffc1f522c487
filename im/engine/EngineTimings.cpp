#include "im/engine/EngineTimings.h"

#include "im/engine/EngineTime.h"

namespace Vexaro {
namespace {

class RealClock : public EngineClock {
  public:
    [[nodiscard]] double Seconds() const override { return MonotonicSeconds(); }
};

}  // namespace

const std::shared_ptr<const EngineClock>& EngineClock::Real() {
    // Never destroyed: detached engine threads may read it during exit.
    static const auto* const real = new std::shared_ptr<const EngineClock>(std::make_shared<RealClock>());
    return *real;
}

}  // namespace Vexaro
