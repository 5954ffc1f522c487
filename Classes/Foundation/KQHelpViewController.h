#pragma once

#include <boost/describe/class.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class TableView;
}

// One help page as the backend names it: its caption and the address of its page.
struct KQHelpEntry {
    std::optional<std::string> KeyName;
    std::optional<std::string> KeyUrl;
};

BOOST_DESCRIBE_STRUCT(KQHelpEntry, (), (KeyName, KeyUrl))

// The usage help: the list of help pages the backend names, each opening in the in-app web
// page. Made with `new` by the personal-centre pages and pushed. Open to visitors.
class KQHelpViewController : public ui::ViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public KQAllowGuestAccess {
  public:
    static constexpr const char* kCellIdentifier = "cell";

    std::string className() const override { return "KQHelpViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Asks the backend for the entries and shows them.
    void getData();

    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    [[nodiscard]] const std::vector<KQHelpEntry>& data() const { return data_; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    std::weak_ptr<ui::TableView> tableView_;
    std::vector<KQHelpEntry> data_;
};
