#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewController.h"

namespace ui {
class Button;
class Control;
}  // namespace ui

// The welfare tags of a position (reached by the posting form's segue "chooseFuli"): a grid of
// option buttons, any number selected. The form hands in its record's current Welfare with
// setStr before the screen shows; the matching buttons start selected. "确定" (save) writes the
// selected titles, in the buttons' order and joined by ",", into the record of the screen
// directly below (a KQEditsPositionInfo) and pops back to it; below anything else it writes
// nothing and still returns. Backing out writes nothing.
class KQChooseFuliController : public ui::TableViewController {
  public:
    static constexpr const char* kScene = "KQChooseFuliController";
    static constexpr const char* kTitle = "选择福利待遇";
    // The buttons' titles, in their order.
    [[nodiscard]] static const std::vector<std::string>& options();

    KQChooseFuliController();
    std::string className() const override { return kScene; }

    void setStr(std::string str) { str_ = std::move(str); }
    [[nodiscard]] const std::string& str() const { return str_; }
    // The option buttons, made when the view loads.
    [[nodiscard]] const std::vector<std::shared_ptr<ui::Button>>& btns() const { return btns_; }

    void viewDidLoad() override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;

    // Toggles the tapped option.
    void btnClick(ui::Control& sender);
    // The selected titles into the record below, then back.
    void save();
    // The selected titles in the buttons' order, joined by ",".
    [[nodiscard]] std::string selectedText() const;

  private:
    std::string str_;
    std::vector<std::shared_ptr<ui::Button>> btns_;
};
