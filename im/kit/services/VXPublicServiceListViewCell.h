#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A public service's row: its portrait (50 x 50, the kit's default portrait until it loads),
// its name in one line and its introduction in at most two, each with every occurrence of the
// search key in green. The followed list and the search results show it. A reused row sets
// both texts at each binding: an absent one empties its label. Main thread only.
class VXPublicServiceListViewCell : public ui::TableViewCell {
  public:
    // The colour of the search key's occurrences.
    static ui::Color searchKeyColor() { return ui::Color::rgb255(83, 213, 105); }

    explicit VXPublicServiceListViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                         std::string reuseIdentifier = "VXPublicServiceListViewCell");
    std::string className() const override { return "VXPublicServiceListViewCell"; }

    // Shows the text with the search key's occurrences marked; none empties the label.
    void setName(const std::optional<std::string>& name);
    void setDescription(const std::optional<std::string>& description);
    // Loads the portrait, the kit's default until it comes; none shows the default.
    void setPortraitUrl(const std::optional<std::string>& url);
    // The smallest height the content view's constraints allow at this width.
    [[nodiscard]] double fittingContentHeight(double width) const;
    // The text with every occurrence of searchKey (overlapping ones too) in the key's colour.
    [[nodiscard]] ui::AttributedString getAttributedStringWith(const std::string& text) const;

    // Set before the texts: later texts mark it.
    std::optional<std::string> searchKey;
    // The portrait's corners, read when the row is built: 0 rounded (4), 1 round (25).
    int portraitStyle = 0;

    [[nodiscard]] const std::shared_ptr<ui::ImageView>& headerImageView() const { return headerImageView_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& describeLabel() const { return describeLabel_; }

    void layoutSubviews() override;

  private:
    void setup();
    void updateConstraints();
    void showText(ui::Label& label, const std::optional<std::string>& text);

    std::shared_ptr<ui::ImageView> headerImageView_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Label> describeLabel_;
    ui::LayoutConstraints constraints_;
};
