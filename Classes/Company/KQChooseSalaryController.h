#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewController.h"

namespace ui {
class Label;
}

// The unit of a salary range (scene "KQChooseSalaryController" of the storyboard
// "KQProfileViewController"): four rows show the range the opener gives (setSalary, such as
// "3000-5000") per hour, day, month and year. A row hands the range followed by its unit
// ("3000-5000元/月") to okCallback and pops one level; backing out calls nothing.
class KQChooseSalaryController : public ui::TableViewController {
  public:
    static constexpr const char* kStoryboard = "KQProfileViewController";
    static constexpr const char* kScene = "KQChooseSalaryController";
    static constexpr const char* kTitle = "期望薪酬";
    using OkCallback = std::function<void(const std::string& payroll)>;

    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    KQChooseSalaryController();
    std::string className() const override { return kScene; }

    void setSalary(std::string salary) { salary_ = std::move(salary); }
    [[nodiscard]] const std::string& salary() const { return salary_; }
    void setOkCallback(OkCallback okCallback) { okCallback_ = std::move(okCallback); }

    // The range labels of the four rows (hour, day, month, year).
    [[nodiscard]] std::shared_ptr<ui::Label> salary1() const { return salaryLabels_[0].lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> salary2() const { return salaryLabels_[1].lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> salary3() const { return salaryLabels_[2].lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> salary4() const { return salaryLabels_[3].lock(); }

    // The result of a row: its range label's text and the row's unit; nullopt past the four rows.
    [[nodiscard]] std::optional<std::string> resultForRow(int row) const;

    void viewDidLoad() override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    static constexpr int kRows = 4;
    std::string salary_;
    OkCallback okCallback_;
    std::weak_ptr<ui::Label> salaryLabels_[kRows];
};
