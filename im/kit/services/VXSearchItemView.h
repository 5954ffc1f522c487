#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Image;
class ImageView;
class Label;
}  // namespace ui

// Told when the search row is tapped.
class VXSearchItemDelegate {
  public:
    virtual ~VXSearchItemDelegate() = default;
    virtual void onSearchItemTapped() = 0;
};

// The row that offers a search: the kit's default portrait, "搜索: " and the key in green. A tap
// anywhere on it tells the delegate. Main thread only.
class VXSearchItemView : public ui::View {
  public:
    static ui::Color keyColor() { return ui::Color::rgb255(83, 213, 105); }
    static constexpr const char* kTitle = "搜索: ";

    explicit VXSearchItemView(ui::Rect frame = {});
    std::string className() const override { return "VXSearchItemView"; }

    void setKeyContent(const std::string& key);
    // The tap's handler.
    void onTaped();
    // "<name>.png" of the kit's bundle; nullptr when missing.
    [[nodiscard]] static std::shared_ptr<const ui::Image> imageNamed(const std::string& name);

    void setDelegate(std::weak_ptr<VXSearchItemDelegate> delegate) { delegate_ = std::move(delegate); }
    [[nodiscard]] std::shared_ptr<VXSearchItemDelegate> delegate() const { return delegate_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> keyLabel() const { return keyLabel_.lock(); }
    [[nodiscard]] const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

    // Laid out at once: the row is a table's section header.
    void setFrame(const ui::Rect& frame) override;
    void layoutSubviews() override;

  private:
    void setup();

    std::weak_ptr<VXSearchItemDelegate> delegate_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Label> keyLabel_;
    ui::Size titleSize_;
};
