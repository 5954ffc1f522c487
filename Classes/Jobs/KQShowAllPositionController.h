#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQShowsCompany.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

struct KQSearResultModel;

namespace ui {
class Label;
class TableView;
class View;
}  // namespace ui

// A position of a company's list: title, company, salary, area, the requirements line (with the
// distance when the item has one), the duties and the company's badge.
class KQShowAllPositionCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQShowAllPositionCell";
    static constexpr double kRowHeight = 126;

    using ui::TableViewCell::TableViewCell;
    static std::shared_ptr<KQShowAllPositionCell> make(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQShowAllPositionCell"; }

    // Keeps the item and shows it. Empty education and experience become "不限" and an empty
    // company type "未填写" on the item itself.
    void setModel(std::shared_ptr<KQSearResultModel> model);
    [[nodiscard]] const std::shared_ptr<KQSearResultModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::Label> positionName() const { return positionName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyName() const { return companyName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> salary() const { return salary_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> area() const { return area_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> aptitudes() const { return aptitudes_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> responsibility() const { return responsibility_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> tagLabel() const { return tagLabel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> tagView() const { return tagView_.lock(); }

    void layoutSubviews() override;

  private:
    void build();

    std::shared_ptr<KQSearResultModel> model_;
    std::weak_ptr<ui::Label> positionName_;
    std::weak_ptr<ui::Label> companyName_;
    std::weak_ptr<ui::Label> salary_;
    std::weak_ptr<ui::Label> area_;
    std::weak_ptr<ui::Label> aptitudes_;
    std::weak_ptr<ui::Label> responsibility_;
    std::weak_ptr<ui::Label> tagLabel_;
    std::weak_ptr<ui::View> tagView_;
};

// Every open position of one company (scene "KQShowAllPositionController" of the storyboard
// "KQPersonalHomePage"), at most 200, titled with their count; a row opens the position page of
// the lists. Openers hand it a whole recommended-company record, or one that holds only the
// company's `userId`, before the view loads. Open to visitors.
class KQShowAllPositionController : public ui::ViewController,
                                    public KQShowsCompany,
                                    public KQAllowGuestAccess,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboard = "KQPersonalHomePage";
    static constexpr const char* kScene = "KQShowAllPositionController";
    static constexpr const char* kPageName = "查看公司职位页";
    static constexpr const char* kTitle = "该公司所有职位";
    static constexpr const char* kBusyText = "正在获取数据";

    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    std::string className() const override { return "KQShowAllPositionController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setModel(std::shared_ptr<KQRecommendCompanyModel> model) override { model_ = std::move(model); }
    // The company; made empty on first read when nobody set one.
    const std::shared_ptr<KQRecommendCompanyModel>& model();
    [[nodiscard]] const std::vector<std::shared_ptr<KQSearResultModel>>& dataArr() const { return dataArr_; }

    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

    // ui::TableViewDataSource / ui::TableViewDelegate
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    void loadPositions();

    std::shared_ptr<KQRecommendCompanyModel> model_;
    std::vector<std::shared_ptr<KQSearResultModel>> dataArr_;
    std::weak_ptr<ui::TableView> tableView_;
};
