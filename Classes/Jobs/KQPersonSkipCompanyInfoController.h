#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQShowsCompany.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
class TableView;
}  // namespace ui

// The introduction row of the company introduction page: the introduction text, as tall as it
// needs.
class KQPersonSkipCompanyInfoCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQPersonSkipCompanyInfoCell";
    static constexpr const char* kNoIntroduction = "暂无介绍";

    using ui::TableViewCell::TableViewCell;
    static std::shared_ptr<KQPersonSkipCompanyInfoCell> make(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQPersonSkipCompanyInfoCell"; }

    // Rewrites the record's introduction for display ("暂无介绍" when empty, "$@$" markers as
    // line breaks) and shows it.
    void setModel(KQRecommendCompanyModel& model);
    // The introduction as the row shows it: "暂无介绍" for none, "$@$" markers as line breaks.
    [[nodiscard]] static std::string introText(const KQRecommendCompanyModel& model);
    // The row's height for the record's introduction at the table's width (it grows with the text).
    [[nodiscard]] static double heightFor(const KQRecommendCompanyModel& model, double width);

    [[nodiscard]] std::shared_ptr<ui::Label> companyIntroInfo() const { return companyIntroInfo_.lock(); }
    void layoutSubviews() override;

  private:
    void build();
    std::weak_ptr<ui::Label> companyIntroInfo_;
};

// A company's introduction page for job seekers (scene "KQPersonSkipCompanyInfoController" of
// the storyboard "KQPersonalHomePage"), made from a recommended-company record: the name, the
// contact lines, follow, the map and the company's positions above one row with the
// introduction. Open to visitors; following asks them to log in.
class KQPersonSkipCompanyInfoController : public ui::ViewController,
                                          public KQShowsCompany,
                                          public KQAllowGuestAccess,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboard = "KQPersonalHomePage";
    static constexpr const char* kScene = "KQPersonSkipCompanyInfoController";
    static constexpr const char* kPageName = "公司简介页";
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    std::string className() const override { return "KQPersonSkipCompanyInfoController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Keeps the record and shows it (loading the view when it is not loaded yet).
    void setModel(std::shared_ptr<KQRecommendCompanyModel> model) override;
    [[nodiscard]] const std::shared_ptr<KQRecommendCompanyModel>& model() const { return model_; }

    // The scene's actions.
    void attention(ui::Button& sender);
    void showOnMapView();
    void pushToCheckAllPosition();

    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> phone() const { return phone_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> email() const { return email_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> webSite() const { return webSite_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> address() const { return address_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> attentionBtn() const { return attentionBtn_.lock(); }

    // ui::TableViewDataSource / ui::TableViewDelegate
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;

  private:
    void buildHead();
    void fill();

    std::shared_ptr<KQRecommendCompanyModel> model_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::Label> name_;
    std::weak_ptr<ui::Label> phone_;
    std::weak_ptr<ui::Label> email_;
    std::weak_ptr<ui::Label> webSite_;
    std::weak_ptr<ui::Label> address_;
    std::weak_ptr<ui::Button> attentionBtn_;
};
