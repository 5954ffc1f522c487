#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewController.h"

struct KQPagePolicy;

// Receives the industry class chosen in a TypeTableViewController.
class TypeTableViewDelegate {
  public:
    virtual ~TypeTableViewDelegate() = default;
    virtual void returnTypeName(const std::string& name) = 0;
};

// A chooser of one industry class, pushed by the forms that need a category. It offers "未选择"
// until the classes come (a refused or failed load leaves it at that), hands the tapped row's
// name to its delegate once and pops itself. Main thread only.
class TypeTableViewController : public ui::TableViewController {
  public:
    static constexpr const char* kNoChoice = "未选择";
    static constexpr const char* kReuseIdentifier = "reuseIdentifier";

    TypeTableViewController();
    std::string className() const override { return "TypeTableViewController"; }
    void viewDidLoad() override;

    // The industry classes as one whole list (shared with the chat-room category list).
    [[nodiscard]] static const KQPagePolicy& industryClassesPolicy();

    std::weak_ptr<TypeTableViewDelegate> delegate;
    // The rows shown: class entries with their `Name`.
    [[nodiscard]] const std::vector<nlohmann::json>& types() const { return types_; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    std::vector<nlohmann::json> types_;
};
