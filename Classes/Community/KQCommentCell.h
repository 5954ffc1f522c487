/*
 * Declares a table cell that keeps a styled text and hands it to the single text view inside it.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/TableViewCell.h"

class KQStatusTextView;

// A comment line under a status in a list: its styled text, with tappable names, filling the
// row.
class KQCommentCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "commentCell";

    explicit KQCommentCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQCommentCell"; }

    // The text is stored as well as shown, so aStr() returns the last value set, or nullopt.
    void setAStr(std::optional<ui::AttributedString> aStr);
    [[nodiscard]] const std::optional<ui::AttributedString>& aStr() const { return aStr_; }
    [[nodiscard]] std::shared_ptr<KQStatusTextView> textView() const { return textView_.lock(); }
    void layoutSubviews() override;

  private:
    // Weak because the content view owns the text view as its subview.
    std::weak_ptr<KQStatusTextView> textView_;
    std::optional<ui::AttributedString> aStr_;
};
