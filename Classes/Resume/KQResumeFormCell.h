#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
class TextField;
class View;
}  // namespace ui
class PlaceholderTextView;

// A row of the resume's entry forms: the row's icon, a caption and one input, a text field
// across the rest of the row or a placeholder text view below the caption. The icon lights up
// while the input holds text (markFilled). Inputs carry their outlet names as accessibility
// labels, as the other forms' controls do.
class KQResumeFormCell : public ui::TableViewCell {
  public:
    static constexpr double kFieldRowHeight = 50;
    static constexpr double kTextRowHeight = 130;

    // A field row. A field that is not typed into (a picked date, a chosen class) lets the
    // tap through to its row, whose selection fills it.
    static std::shared_ptr<KQResumeFormCell> makeField(const std::string& caption, const std::string& outlet,
                                                       const std::string& placeholder, bool typed);
    static std::shared_ptr<KQResumeFormCell> makeTextView(const std::string& caption, const std::string& outlet,
                                                          const std::string& placeholder);

    KQResumeFormCell();
    std::string className() const override { return "KQResumeFormCell"; }

    // Null where the row has none.
    std::shared_ptr<ui::TextField> field() const { return field_; }
    std::shared_ptr<PlaceholderTextView> textView() const { return textView_; }

    // Lights the row icon of input (the first image view among its sibling views) exactly
    // while input, a text field or text view, holds text; any other view is left alone.
    static void markFilled(const ui::View& input);

    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::Label> caption_;
    std::shared_ptr<ui::TextField> field_;
    std::shared_ptr<PlaceholderTextView> textView_;
};
