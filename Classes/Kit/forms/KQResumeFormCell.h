#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class PlaceholderTextView;
namespace ui {
class TextField;
}  // namespace ui

// A static row of the resume forms: the row's icon (the cell's image view, the first image
// view beside the control, highlighted while the control holds text), a caption, and the
// row's control across the rest of the row: a one-line field, or a multi-line text view below
// the caption. A field the person does not type into (a picker or chooser fills it) lets a tap
// through to the row, so that the row is selected. The control carries its outlet name as
// accessibility label.
class KQResumeFormCell : public ui::TableViewCell {
  public:
    static constexpr double kRowHeight = 44;
    static constexpr double kCaptionWidth = 80;

    static std::shared_ptr<KQResumeFormCell> makeField(const std::string& caption, const std::string& outlet,
                                                       const std::string& placeholder, bool editable);
    static std::shared_ptr<KQResumeFormCell> makeTextView(const std::string& caption,
                                                          const std::string& outlet,
                                                          const std::string& placeholder);

    KQResumeFormCell();
    std::string className() const override { return "KQResumeFormCell"; }

    // Null where the row has the other kind of control.
    [[nodiscard]] std::shared_ptr<ui::TextField> field() const { return field_; }
    [[nodiscard]] std::shared_ptr<PlaceholderTextView> textView() const { return textView_; }

    void layoutSubviews() override;

    // Points kept free at the right end of a one-line field's row, for controls a form lays
    // beside the field (a second amount and its unit).
    double fieldRightInset = 0;

  private:
    void setCaption(const std::string& caption);

    std::shared_ptr<ui::TextField> field_;
    std::shared_ptr<PlaceholderTextView> textView_;
};
