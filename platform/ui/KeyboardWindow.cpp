/*
 * Shows the keyboard as a single panel view inside its own window; the frame set on the panel
 * decides both what is drawn and where touches stop.
 */
#include "platform/ui/KeyboardWindow.h"

namespace ui {
namespace {

class KeyboardPanel : public View {
  public:
    KeyboardPanel() {
        setBackgroundColor(Window::keyboardColor());
        setAccessibilityLabel("keyboard");
    }
    std::string className() const override { return "Keyboard"; }
};

}  // namespace

KeyboardWindow::KeyboardWindow(Rect frame) : Window(frame), panel_(std::make_shared<KeyboardPanel>()) {
    setWindowLevel(kLevel);
}

KeyboardWindow::~KeyboardWindow() = default;

void KeyboardWindow::setPanelFrame(const Rect& frame) {
    // The panel joins the window here: a view's subviews hold it by shared_from_this().
    if (!panel_->superviewPtr()) addSubview(panel_);
    panel_->setFrame(frame);
    // panelFrame() goes by this hidden flag, so it answers an empty Rect after an empty frame.
    panel_->setHidden(frame.isEmpty());
}

Rect KeyboardWindow::panelFrame() const {
    return panel_->isHidden() ? Rect{} : panel_->frame();
}

// The window itself as the hit means that no panel was under the point.
std::shared_ptr<View> KeyboardWindow::hitTest(Point point) {
    auto hit = Window::hitTest(point);
    return hit.get() == this ? nullptr : hit;
}

}  // namespace ui
