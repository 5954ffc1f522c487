#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

struct KQRecommendCompanyModel;

namespace ui {
class ImageView;
class Label;
class TableView;
}  // namespace ui

// A recommended company: logo, name and the number of its open positions.
class KQRecommendCompanyCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQRecommendCompanyCell";
    static constexpr double kRowHeight = 72;

    using ui::TableViewCell::TableViewCell;
    static std::shared_ptr<KQRecommendCompanyCell> make(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQRecommendCompanyCell"; }

    void setModel(std::shared_ptr<KQRecommendCompanyModel> model);
    [[nodiscard]] const std::shared_ptr<KQRecommendCompanyModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> positionCount() const { return positionCount_.lock(); }

    void layoutSubviews() override;

  private:
    void build();

    std::shared_ptr<KQRecommendCompanyModel> model_;
    std::weak_ptr<ui::ImageView> iconImageView_;
    std::weak_ptr<ui::Label> name_;
    std::weak_ptr<ui::Label> positionCount_;
};

// "更多优秀企业": the home service's recommended companies, twenty a page, titled with their
// count (scene "KQRecommendCompanyController" of the storyboard "KQPersonalHomePage"). Every
// further page asks for the companies as they stood at the first page's time. A row opens the
// company's introduction page. Open to visitors.
class KQRecommendCompanyController : public ui::ViewController,
                                     public KQAllowGuestAccess,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboard = "KQPersonalHomePage";
    static constexpr const char* kScene = "KQRecommendCompanyController";
    static constexpr const char* kPageName = "更多优秀企业页";
    static constexpr const char* kTitle = "更多优秀企业";
    static constexpr const char* kController = "HomeContacts";
    static constexpr const char* kAction = "ExcellentEnterpriseMore";
    static constexpr const char* kBusyText = "正在加载";
    static constexpr int kPageSize = 20;

    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    KQRecommendCompanyController();
    std::string className() const override { return "KQRecommendCompanyController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The first page (it empties the list) and the next one (the load-more footer's action).
    void getData() { pages_.reset(); }
    void loadMoreData() { pages_.loadMore(); }

    [[nodiscard]] const std::vector<std::shared_ptr<KQRecommendCompanyModel>>& dataArr() const {
        return rows_.records;
    }
    [[nodiscard]] const std::string& creatDateTime() const { return pages_.anchor(); }
    [[nodiscard]] int loadMorePage() const { return pages_.nextPage(); }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

    // ui::TableViewDataSource / ui::TableViewDelegate
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    KQRecordDataSource<KQRecommendCompanyModel, KQRecommendCompanyCell> rows_;
    KQPagedList pages_;
    std::weak_ptr<ui::TableView> tableView_;
};
