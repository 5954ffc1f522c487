#pragma once

#include <memory>
#include <string>

namespace kits {

// The hot-patch runtime. Patching is off for good: sync() downloads nothing and runs
// nothing, it only says so (once per run) on standard error. Code that arrives at run time
// would need a verified signature before it ran, and this app ships none. Thread-safe.
class HotPatch {
  public:
    static HotPatch& shared();

    void start(const std::string& appKey);
    [[nodiscard]] bool isStarted() const;
    [[nodiscard]] std::string appKey() const;

    void sync();
    [[nodiscard]] int syncCount() const;
    // Always 0: no patch is ever applied.
    [[nodiscard]] int appliedPatchCount() const;
    [[nodiscard]] static constexpr bool isPatchingEnabled() { return false; }

    HotPatch(const HotPatch&) = delete;
    HotPatch& operator=(const HotPatch&) = delete;

  private:
    HotPatch();
    ~HotPatch();
    void reset();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kits
