/*
 * Draws the share sheet and turns taps into two callbacks. A sheet is created through make, which
 * stores the targets and callbacks in the constructor and then runs build to add the backdrop, the
 * bottom panel and its buttons. The look of a target comes from one table, lookOf, which feeds
 * both the drawn icon and the button's name. Taps run copies of the callbacks; nothing here
 * removes the sheet, so closing it is left to whoever supplied them.
 */
#include "platform/kits/ShareSheetView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"

namespace kits {
namespace {

// Must fit above the title line: the icon spans 8 to 60 from the button's top, and in an 86-high
// button the title starts at 62.
constexpr double kIconSide = 52;

struct TargetLook {
    // Both pointers refer to string literals, so a TargetLook can be copied and kept freely.
    const char* name;  // as the sheet calls it
    ui::Color color;
    const char* glyph;
};

// A new ShareTarget needs a case here. Without one it gets the empty name, which displayName
// replaces with shareTargetName, and a grey "?" icon.
TargetLook lookOf(ShareTarget target) {
    switch (target) {
        case ShareTarget::Weibo:
            return {"新浪微博", ui::Color::rgb255(230, 22, 45), "微博"};
        case ShareTarget::QQ:
            return {"QQ", ui::Color::rgb255(18, 150, 219), "QQ"};
        case ShareTarget::Qzone:
            return {"QQ空间", ui::Color::rgb255(250, 180, 0), "空间"};
        case ShareTarget::WechatSession:
            return {"微信好友", ui::Color::rgb255(9, 187, 7), "微信"};
        case ShareTarget::WechatTimeline:
            return {"微信朋友圈", ui::Color::rgb255(82, 160, 60), "朋友圈"};
        case ShareTarget::WechatFavorite:
            return {"微信收藏", ui::Color::rgb255(240, 140, 30), "收藏"};
        case ShareTarget::Email:
            return {"邮件", ui::Color::rgb255(70, 130, 220), "@"};
    }
    return {"", ui::Color::gray(), "?"};
}

// A target's round icon: its colour and a short glyph.
class TargetIcon : public ui::View {
  public:
    explicit TargetIcon(ShareTarget target) : look_(lookOf(target)) {
        setBackgroundColor(ui::Color::clear());
        // Lets a touch on the icon count as a touch on the button beneath it.
        setUserInteractionEnabled(false);
    }
    std::string className() const override { return "ShareTargetIcon"; }
    void draw(ui::Canvas& canvas, const ui::Rect&) const override {
        canvas.fillEllipse(bounds(), look_.color);
        // The length is in UTF-8 bytes, three for each Chinese character: "微博" is 6 bytes and
        // keeps size 15, while "朋友圈" is 9 and drops to 12 to fit the circle.
        const double size = std::string(look_.glyph).size() > 6 ? 12 : 15;
        canvas.drawText(look_.glyph, bounds(), ui::Font::boldSystemFont(size), ui::Color::white(),
                        ui::TextAlignment::Center);
    }

  private:
    TargetLook look_;
};

// A target's button: the icon above, the name below.
class TargetButton : public ui::Button {
  public:
    explicit TargetButton(ShareTarget target) : icon_(std::make_shared<TargetIcon>(target)) {}
    // The icon is attached here and not in the constructor, because a view must already be owned
    // by a shared_ptr when subviews are added. A button made any other way has no name and shows
    // no icon.
    static std::shared_ptr<TargetButton> make(ShareTarget target) {
        auto button = std::make_shared<TargetButton>(target);
        button->setTitle(ShareSheetView::displayName(target));
        button->setTitleColor(ui::Color::darkGray());
        button->titleLabel()->setFont(ui::Font::systemFont(12));
        button->addSubview(button->icon_);
        return button;
    }
    std::string className() const override { return "ShareTargetButton"; }
    // Keeps the title in a 20-high strip ending 4 above the bottom edge, clear of the icon.
    ui::Rect titleRectForContentRect(const ui::Rect& content) const override {
        return ui::Rect::make(content.x(), content.maxY() - 24, content.width(), 20);
    }
    void layoutSubviews() override {
        Button::layoutSubviews();
        const ui::Rect b = bounds();
        // The icon is created without a frame, so it gets its place here, centred across: in an
        // 80-wide button it starts at x = 40 - 26 = 14.
        icon_->setFrame(ui::Rect::make(b.midX() - kIconSide / 2, 8, kIconSide, kIconSide));
    }

  private:
    std::shared_ptr<TargetIcon> icon_;
};

}  // namespace

std::string ShareSheetView::displayName(ShareTarget target) {
    const std::string name = lookOf(target).name;
    return name.empty() ? shareTargetName(target) : name;
}

// Only stores its arguments. Until build has run, the sheet has no subviews and panel() is null.
ShareSheetView::ShareSheetView(ui::Rect frame, std::vector<ShareTarget> targets, Chosen chosen,
                               Cancelled cancelled)
    : View(frame),
      targets_(std::move(targets)),
      chosen_(std::move(chosen)),
      cancelled_(std::move(cancelled)) {
    setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
}

std::shared_ptr<ShareSheetView> ShareSheetView::make(ui::Rect frame, std::vector<ShareTarget> targets,
                                                     Chosen chosen, Cancelled cancelled) {
    auto sheet =
        std::make_shared<ShareSheetView>(frame, std::move(targets), std::move(chosen), std::move(cancelled));
    sheet->build();
    return sheet;
}

// Runs once, from make. Subviews are added back to front: the backdrop first, then the panel over
// it.
void ShareSheetView::build() {
    const ui::Rect b = bounds();
    auto backdrop = std::make_shared<ui::View>(b);
    backdrop->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.4));
    backdrop->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // The recognizer belongs to the backdrop and not to the whole sheet, so that cancelling is
    // tied to the area beside the panel. An empty callback is skipped, since calling an empty
    // std::function throws.
    backdrop->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([cancelled = cancelled_](ui::GestureRecognizer&) {
            if (cancelled) cancelled();
        }));
    addSubview(backdrop);

    // Rounds up to whole rows: 7 targets give (7 + 3) / 4 = 2, 4 give 1, and none give 0. With two
    // rows the panel is 44 + 172 + 8 + 50 = 274 high.
    const int rows = (int(targets_.size()) + kColumns - 1) / kColumns;
    const double height = kTitleHeight + rows * kTargetHeight + 8 + kCancelHeight;
    panel_ = std::make_shared<ui::View>(ui::Rect::make(0, b.height() - height, b.width(), height));
    panel_->setBackgroundColor(ui::Color::white(0.96));
    // The flexible top margin keeps the panel's height and its place at the bottom edge when the
    // sheet is resized.
    panel_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    addSubview(panel_);

    auto title = std::make_shared<ui::Label>(ui::Rect::make(0, 0, b.width(), kTitleHeight));
    title->setText(kTitle);
    title->setFont(ui::Font::systemFont(15));
    title->setTextColor(ui::Color::darkGray());
    title->setTextAlignment(ui::TextAlignment::Center);
    panel_->addSubview(title);

    const double cellWidth = b.width() / kColumns;
    for (size_t i = 0; i < targets_.size(); ++i) {
        const ShareTarget target = targets_[i];
        auto button = TargetButton::make(target);
        // Fills row by row from the left. On a 320-wide sheet, index 5 is column 1 of row 1: x =
        // 80, y = 44 + 86 = 130.
        button->setFrame(ui::Rect::make(double(i % kColumns) * cellWidth,
                                        kTitleHeight + double(i / kColumns) * kTargetHeight, cellWidth,
                                        kTargetHeight));
        // The target is captured by value, so each button reports its own and does not depend on
        // the loop or on targets_ afterwards.
        button->addTarget(this, ui::ControlEventTouchUpInside, [chosen = chosen_, target](ui::Control&) {
            if (chosen) chosen(target);
        });
        panel_->addSubview(button);
    }

    // Measured up from the panel's bottom, which leaves the 8 points added to the height as a
    // strip between the last row and this button.
    auto cancel = ui::Button::make(ui::ButtonType::Custom,
                                   ui::Rect::make(0, height - kCancelHeight, b.width(), kCancelHeight));
    cancel->setTitle(std::string(kCancelTitle));
    cancel->setTitleColor(ui::Color::black());
    cancel->setBackgroundColor(ui::Color::white());
    cancel->addTarget(this, ui::ControlEventTouchUpInside, [cancelled = cancelled_](ui::Control&) {
        if (cancelled) cancelled();
    });
    panel_->addSubview(cancel);
}

}  // namespace kits
