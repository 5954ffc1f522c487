#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

struct KQPositionDetailsModel;
struct KQSearResultModel;

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
class View;
}  // namespace ui

// The company tab of the position and company details container (scene
// "KQCompanyDetailsController" of the storyboard "KQPositionAndCompanyDetailsController"): the
// company's head (logo, name, nature, size, certification mark, follow button, introduction,
// web site, address) above the company's open positions, at most 200 of them. The container
// hands it the position details record it loaded, before the view loads, and adds it as a
// child screen. Open to visitors; following asks them to log in.
class KQCompanyDetailsController : public ui::ViewController,
                                   public KQAllowGuestAccess,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboard = "KQPositionAndCompanyDetailsController";
    static constexpr const char* kScene = "KQCompanyDetailsController";
    static constexpr const char* kPageName = "公司详情页";
    static constexpr const char* kCertifiedTag = "认证企业";
    // The positions the tab asks for: one page, never more.
    static constexpr int kPageSize = 200;

    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    std::string className() const override { return "KQCompanyDetailsController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The container's record; set before the view loads.
    void setModel(std::shared_ptr<KQPositionDetailsModel> model) { model_ = std::move(model); }
    [[nodiscard]] const std::shared_ptr<KQPositionDetailsModel>& model() const { return model_; }
    [[nodiscard]] const std::vector<std::shared_ptr<KQSearResultModel>>& postList() const { return postList_; }

    // Whether the company's web site opens in the browser: http and https pages only (an
    // address without a scheme is taken as http); a local file or an app link opens nothing.
    [[nodiscard]] static bool opensAsWebPage(const std::string& site);

    // The scene's actions.
    void guanzhuBtnClick();
    void companyUrlClick();
    void companyAddressClick();

    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> headImg() const { return headImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> vIcon() const { return vIcon_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> guanzhuBtn() const { return guanzhuBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyName() const { return companyName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> companyNature() const { return companyNature_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> companySize() const { return companySize_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyIntroduce() const { return companyIntroduce_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyUrl() const { return companyUrl_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyAddress() const { return companyAddress_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> headContentView() const { return headContentView_.lock(); }

    // ui::TableViewDataSource / ui::TableViewDelegate
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    void buildHead();
    void fillHead();
    void loadPositions();

    std::shared_ptr<KQPositionDetailsModel> model_;
    std::vector<std::shared_ptr<KQSearResultModel>> postList_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::ImageView> bgImg_;
    std::weak_ptr<ui::ImageView> headImg_;
    std::weak_ptr<ui::ImageView> vIcon_;
    std::weak_ptr<ui::Button> guanzhuBtn_;
    std::weak_ptr<ui::Label> companyName_;
    std::weak_ptr<ui::Button> companyNature_;
    std::weak_ptr<ui::Button> companySize_;
    std::weak_ptr<ui::Label> companyIntroduce_;
    std::weak_ptr<ui::Label> companyUrl_;
    std::weak_ptr<ui::Label> companyAddress_;
    std::weak_ptr<ui::View> headContentView_;
};
