#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/widgets/KQTitleDropDownMenu.h"
#include "platform/ui/Geometry.h"

class KQTitleButton;
namespace ui {
class ViewController;
}

// The navigation title of a message list: a title button that opens a menu of the list's two
// views under it. A choice closes the menu, takes the chosen text as the title and hands it on
// (also the view shown: it reloads all the same); the button is selected while the menu shows.
// Kept by its screen as a shared member; it is the menu's delegate. Main thread only.
class KQMessageListTitle : public KQDropdownMenuDelegate, public std::enable_shared_from_this<KQMessageListTitle> {
  public:
    using Chose = std::function<void(const std::string& item)>;

    KQMessageListTitle(std::vector<std::string> items, ui::Size menuSize, Chose chose);

    // The title button, titled title, becomes the screen's navigation title view.
    void install(ui::ViewController& screen, const std::string& title);
    // Shows the menu under the title button.
    void titleClick();

    [[nodiscard]] std::shared_ptr<KQTitleButton> titleButton() const { return titleButton_.lock(); }
    [[nodiscard]] std::shared_ptr<KQTitleDropDownMenu> menu() const { return menu_.lock(); }

    void dropdownMenuDidDismiss(KQTitleDropDownMenu& menu) override;

  private:
    const std::vector<std::string> items_;
    const ui::Size menuSize_;
    const Chose chose_;
    std::weak_ptr<KQTitleButton> titleButton_;
    std::weak_ptr<KQTitleDropDownMenu> menu_;
};
