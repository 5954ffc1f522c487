#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class ViewController;
}

class KQDropdownMenu;

class DropdownMenuDelegate {
  public:
    virtual ~DropdownMenuDelegate() = default;
    virtual void dropdownMenuDidDismiss(KQDropdownMenu& menu) {}
    virtual void dropdownMenuDidShow(KQDropdownMenu& menu) {}
};

// A list that drops down under a view. The menu covers the whole window; its content hangs
// from the source view's bottom edge, and a touch anywhere on the menu outside the list
// (the dimmed part of the content included) closes it. A choice leaves it open: the screen
// that shows it keeps it and dismisses it.
class KQDropdownMenu : public ui::View {
  public:
    explicit KQDropdownMenu(ui::Rect frame = {});
    // Clear, with a zero frame.
    static std::shared_ptr<KQDropdownMenu> menu();
    std::string className() const override { return "KQDropdownMenu"; }

    std::shared_ptr<DropdownMenuDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DropdownMenuDelegate> delegate) { delegate_ = std::move(delegate); }

    std::shared_ptr<ui::View> content() const { return content_; }
    // The content takes the menu's current bounds and joins it.
    void setContent(std::shared_ptr<ui::View> content);
    std::shared_ptr<ui::ViewController> contentController() const { return contentController_; }
    // Keeps the controller and shows its view as the content.
    void setContentController(std::shared_ptr<ui::ViewController> controller);

    // Puts the menu on the last full-screen window, the content under from. Without a
    // window to show on, nothing happens.
    void showFrom(const ui::View& from);
    void dismiss();

    void touchesBegan(const ui::Touches& touches) override;

  private:
    std::weak_ptr<DropdownMenuDelegate> delegate_;
    std::shared_ptr<ui::View> content_;
    std::shared_ptr<ui::ViewController> contentController_;
};
