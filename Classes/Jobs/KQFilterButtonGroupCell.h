#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"

class KQFilterOptionButton;
namespace ui {
class Button;
class Label;
}  // namespace ui

// A filter panel's group of choices as one static cell: its caption, then its buttons
// (KQFilterOptionButton, titled with the values they stand for) in rows of four across the width.
class KQFilterButtonGroupCell : public ui::TableViewCell {
  public:
    static constexpr int kColumns = 4;
    static constexpr double kMargin = 15;
    static constexpr double kGap = 10;
    static constexpr double kCaptionTop = 10;
    static constexpr double kCaptionHeight = 20;
    static constexpr double kBottom = 12;

    // Built once the cell is owned, so that its own content lies above the standard labels.
    static std::shared_ptr<KQFilterButtonGroupCell> make(const std::string& caption,
                                                         const std::vector<std::string>& titles);
    std::string className() const override { return "KQFilterButtonGroupCell"; }

    // The row's height for n buttons.
    static double heightFor(size_t count);

    void layoutSubviews() override;

    // Choosing in a group: every button of it is deselected and the chosen one selected (also
    // when it was selected before).
    static void choose(const std::vector<std::shared_ptr<ui::Button>>& group, ui::Button& chosen);
    // Selects the buttons whose normal title is `title` and deselects the others; whether one matched.
    static bool selectTitled(const std::vector<std::shared_ptr<ui::Button>>& group, const std::string& title);
    // The same by tag.
    static bool selectTagged(const std::vector<std::shared_ptr<ui::Button>>& group, int tag);

    std::shared_ptr<ui::Label> captionLabel;
    std::vector<std::shared_ptr<KQFilterOptionButton>> buttons;

  private:
    void build(const std::string& caption, const std::vector<std::string>& titles);
};
