#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Nib.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {
class BarButtonItem;
class Label;
class TableView;
class ViewController;
}  // namespace ui

// The keyword field of the search screens' navigation bars (nib "KQZhaopinSearchTextView").
// While the user edits it, a dimmed list over the hosting screen suggests the job classes
// containing the typed text, and the host's right bar button becomes "取消". A picked name or the
// return key goes to the host through searchKeyWordBlock; the host decides what the field shows
// afterwards with setOrigSearchText.
class KQZhaopinSearchTextView : public ui::View,
                                public ui::NibAwaking,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::TextFieldDelegate {
  public:
    static constexpr const char* kNibName = "KQZhaopinSearchTextView";
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr double kAnimationDuration = 0.5;

    using View::View;
    std::string className() const override { return "KQZhaopinSearchTextView"; }

    // The nib's last top-level object.
    [[nodiscard]] static std::shared_ptr<KQZhaopinSearchTextView> loadFromNib();
    // The results screens' title field: from the nib, 285 by 32, the navigation item's title view
    // of host (its target screen), the placeholder in white. A confirmed keyword goes to search
    // (which must not hold host strongly), and the field shows it again once editing ends.
    static std::shared_ptr<KQZhaopinSearchTextView> installAsTitleView(
        ui::ViewController& host, const std::string& placeholder, ui::ReturnKeyType returnKey,
        std::function<void(const std::string&)> search);

    [[nodiscard]] std::shared_ptr<ui::TextField> searchTextField() const { return searchTextField_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> postCountLabel() const { return postCountLabel_.lock(); }
    // Shows the text in the field.
    void showSearchText(const std::string& text);
    // Shows a search's count of hits in the count label ("共%i个职位").
    void showCount(int count);

    void setTargetVC(const std::shared_ptr<ui::ViewController>& targetVC) { targetVC_ = targetVC; }
    [[nodiscard]] std::shared_ptr<ui::ViewController> targetVC() const { return targetVC_.lock(); }
    std::function<void(const std::string&)> searchKeyWordBlock;

    // What the field shows once editing ends; a host may set it from its keyword block.
    void setOrigSearchText(const std::string& text) { origSearchText_ = text; }
    [[nodiscard]] const std::string& origSearchText() const { return origSearchText_; }
    [[nodiscard]] bool isSearchStatus() const { return isSearchStatus_; }
    // The suggestion list; present only while editing.
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
    [[nodiscard]] const std::vector<std::string>& searchResults() const { return searchResults_; }

    // The field's actions (wired in the nib).
    void editBegin();
    void editChange();
    void editEnd() {}
    // Ends editing: the text, the count and the host's right button come back, the list goes.
    void cancel();

    void awakeFromNib() override {}

    // Suggestion list.
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // Return key.
    bool textFieldShouldReturn(ui::TextField& field) override;

  private:
    friend struct KQZhaopinSearchTextViewNib;

    std::weak_ptr<ui::TextField> searchTextField_;
    std::weak_ptr<ui::Label> postCountLabel_;
    std::weak_ptr<ui::ViewController> targetVC_;
    std::shared_ptr<ui::BarButtonItem> origRightBarButtonItem_;
    std::string origSearchText_;
    std::string origCountText_;
    std::shared_ptr<ui::TableView> tableView_;
    std::vector<std::string> allItems_;
    std::vector<std::string> searchResults_;
    bool isSearchStatus_ = false;
};
