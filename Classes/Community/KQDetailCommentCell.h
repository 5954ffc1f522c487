#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/TableViewCell.h"

class KQStatusTextView;
namespace ui {
class Label;
}

// A comment line of the status detail page: the styled comment, with tappable names, and its
// time in a 35-point column at the right.
class KQDetailCommentCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "detailCommentCell";
    static constexpr double kTimeWidth = 35;

    explicit KQDetailCommentCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQDetailCommentCell"; }

    void setAStr(std::optional<ui::AttributedString> aStr);
    [[nodiscard]] const std::optional<ui::AttributedString>& aStr() const { return aStr_; }
    void setTime(const std::string& time);
    [[nodiscard]] std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
    [[nodiscard]] std::shared_ptr<KQStatusTextView> textView() const { return textView_.lock(); }
    void layoutSubviews() override;

  private:
    std::weak_ptr<ui::Label> timeLabel_;
    std::weak_ptr<KQStatusTextView> textView_;
    std::optional<ui::AttributedString> aStr_;
};
