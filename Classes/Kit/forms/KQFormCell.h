#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class TextField;
}  // namespace ui

// A row of a form laid out as a table of static cells (the settings' account screens): a text
// field across the row, a field with a button at its right end (the SMS code), or one button
// across. The controls are made by KQFormControls, so they carry their outlet names as
// accessibility labels; they follow the row's width.
class KQFormCell : public ui::TableViewCell {
  public:
    static std::shared_ptr<KQFormCell> makeField(const std::string& outlet, const std::string& placeholder,
                                                 bool secure = false);
    // action (may be null) runs on touch-up-inside of the button.
    static std::shared_ptr<KQFormCell> makeFieldWithButton(const std::string& fieldOutlet,
                                                           const std::string& placeholder,
                                                           const std::string& buttonOutlet,
                                                           const std::string& buttonTitle,
                                                           std::function<void()> action);
    static std::shared_ptr<KQFormCell> makeButton(const std::string& outlet, const std::string& title,
                                                  std::function<void()> action);

    KQFormCell();
    std::string className() const override { return "KQFormCell"; }

    // Null where the row has none.
    std::shared_ptr<ui::TextField> field() const { return field_; }
    std::shared_ptr<ui::Button> button() const { return button_; }

    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::TextField> field_;
    std::shared_ptr<ui::Button> button_;
};
