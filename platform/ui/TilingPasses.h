#pragma once

namespace ui {

// Placing cells calls into data sources and delegates, which may reload or scroll the very
// view being tiled. Such a call during a pass does not nest another tiling; it asks for one
// more pass once this one is done, up to a few, so a callback that always asks cannot loop.
class TilingPasses {
  public:
    static constexpr int kMaxPasses = 4;

    bool running() const { return running_; }

    // The owner is kept alive for the passes; one already gone is not tiled.
    template <typename Owner, typename Pass>
    void run(Owner& owner, Pass&& pass) {
        if (running_) {
            again_ = true;
            return;
        }
        auto keep = owner.weak_from_this().lock();
        if (!keep) return;
        running_ = true;
        for (int i = 0; i < kMaxPasses; ++i) {
            again_ = false;
            pass();
            if (!again_) break;
        }
        running_ = false;
    }

  private:
    bool running_ = false;
    bool again_ = false;
};

}  // namespace ui
