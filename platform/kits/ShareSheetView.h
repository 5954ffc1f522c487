#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kits/Share.h"
#include "platform/ui/View.h"

namespace kits {

// The share sheet as it shows over the app's window: the screen dimmed, and from the bottom
// a panel titled kTitle with one button per target (its name under its icon), four a row,
// and kCancelTitle. A tapped target or a tap beside the panel calls back; the kit closes it.
class ShareSheetView : public ui::View {
  public:
    static constexpr const char* kTitle = "分享到";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr int kColumns = 4;
    static constexpr double kTitleHeight = 44;
    static constexpr double kTargetHeight = 86;
    static constexpr double kCancelHeight = 50;

    using Chosen = std::function<void(ShareTarget)>;
    using Cancelled = std::function<void()>;

    ShareSheetView(ui::Rect frame, std::vector<ShareTarget> targets, Chosen chosen, Cancelled cancelled);
    // The sheet with its panel built (a view knows its subviews' superview only once it is shared).
    static std::shared_ptr<ShareSheetView> make(ui::Rect frame, std::vector<ShareTarget> targets,
                                                Chosen chosen, Cancelled cancelled);
    std::string className() const override { return "ShareSheetView"; }

    // The name a target goes by on the sheet ("微信好友").
    [[nodiscard]] static std::string displayName(ShareTarget target);

    [[nodiscard]] const std::vector<ShareTarget>& targets() const { return targets_; }
    std::shared_ptr<ui::View> panel() const { return panel_; }

  private:
    void build();

    std::vector<ShareTarget> targets_;
    Chosen chosen_;
    Cancelled cancelled_;
    std::shared_ptr<ui::View> panel_;
};

}  // namespace kits
