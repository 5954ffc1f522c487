#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class TableView;
}

// The list inside a KQTitleDropDownMenu: white 15-point items, 30 points a row, on the
// popover's own background. The view is the table.
class KQTitleMenuViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
  public:
    static constexpr double kRowHeight = 30;
    static constexpr const char* kCellIdentifier = "cell";
    using ChooseItemBlock = std::function<void(const std::string& item)>;

    std::string className() const override { return "KQTitleMenuViewController"; }

    const std::vector<std::string>& dataArr() const { return dataArr_; }
    // Does not reload a table already shown: set the items before the view loads.
    void setDataArr(std::vector<std::string> items) { dataArr_ = std::move(items); }
    const ChooseItemBlock& chooseItemBlock() const { return chooseItemBlock_; }
    void setChooseItemBlock(ChooseItemBlock block) { chooseItemBlock_ = std::move(block); }

    std::shared_ptr<ui::TableView> tableView();

    void loadView() override;
    void viewDidLoad() override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    std::vector<std::string> dataArr_;
    ChooseItemBlock chooseItemBlock_;
};
