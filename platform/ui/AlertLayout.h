#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class Button;
class View;

// The boxes that alert views, action sheets and alert controllers share: a title, a
// message, optional text fields and a column (or, for two, a row) of buttons.
namespace AlertLayout {

enum class ButtonStyle { Default, Cancel, Destructive };

struct AlertButton {
    std::string title;
    ButtonStyle style = ButtonStyle::Default;
    bool enabled = true;
    std::function<void()> action;
};

inline constexpr double kAlertWidth = 270;
inline constexpr double kButtonHeight = 44;

// A centred alert box in bounds. Buttons show in the given order: side by side when
// there are two, stacked otherwise.
std::shared_ptr<View> makeAlertBox(const Rect& bounds, const std::string& title, const std::string& message,
                                   const std::vector<std::shared_ptr<View>>& fields,
                                   const std::vector<AlertButton>& buttons);
// A centred box as wide as the owner's content view: the content at its top, the buttons
// below it side by side in equal parts, in the given order.
std::shared_ptr<View> makeContentBox(const Rect& bounds, const std::shared_ptr<View>& content,
                                     const std::vector<AlertButton>& buttons);
// An action sheet at the bottom of bounds: the title and message, the buttons, and the
// cancel button apart below them.
std::shared_ptr<View> makeSheetBox(const Rect& bounds, const std::string& title, const std::string& message,
                                   const std::vector<AlertButton>& buttons, const AlertButton* cancel);
// The full-screen dimmed backdrop an alert sits on; a tap on it (outside the box) runs
// onOutsideTap when given.
std::shared_ptr<View> makeBackdrop(const Rect& bounds, std::function<void()> onOutsideTap);

}  // namespace AlertLayout
}  // namespace ui
