#include "Classes/Jobs/KQRecommendCompanyController.h"

#include <nlohmann/json.hpp>

#include "Classes/Jobs/KQCompanyPositions.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQFooterRefresh.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQRecommendCompanyModel.h"
#include "Classes/Kit/models/KQShowsCompany.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/RecordMapper.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kRecommendInset = 12;
constexpr double kRecommendLogoSide = 50;
constexpr const char* kCompanyPageScene = "KQPersonSkipCompanyInfoController";

std::string countLine(const std::string& count) {
    return "共找到" + count + "个企业";
}

}  // namespace

// --- The row

std::shared_ptr<KQRecommendCompanyCell> KQRecommendCompanyCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQRecommendCompanyCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void KQRecommendCompanyCell::build() {
    if (name()) return;
    auto& content = *contentView();
    auto logo = std::make_shared<ui::ImageView>();
    logo->setAccessibilityLabel("iconImageView");
    logo->setBackgroundColor(ui::Color::groupTableViewBackground());
    logo->layer().cornerRadius = 4;
    logo->setClipsToBounds(true);
    content.addSubview(logo);
    iconImageView_ = logo;
    name_ = KQFormControls::label(content, "name", {}, 16, ui::Color::black());
    positionCount_ = KQFormControls::label(content, "positionCount", {}, 13, ui::Color::darkGray());
}

void KQRecommendCompanyCell::setModel(std::shared_ptr<KQRecommendCompanyModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    build();
    const KQRecommendCompanyModel& company = *model_;
    if (auto logo = iconImageView()) KQLoadeRemoteImage::kq_setImageWithURLString(*logo, company.ellPath.value_or(""));
    name()->setText(company.companyName.value_or(""));
    positionCount()->setText("该公司正在招聘" + company.jobCount.value_or("") + "个职位");
    setNeedsLayout();
}

void KQRecommendCompanyCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (!name()) return;
    const auto bounds = contentView()->bounds();
    const double top = (bounds.height() - kRecommendLogoSide) / 2;
    iconImageView()->setFrame(ui::Rect::make(kRecommendInset, top, kRecommendLogoSide, kRecommendLogoSide));
    const double left = kRecommendInset + kRecommendLogoSide + 10;
    name()->setFrame(ui::Rect::make(left, top + 4, bounds.width() - left - kRecommendInset, 22));
    positionCount()->setFrame(ui::Rect::make(left, top + 28, bounds.width() - left - kRecommendInset, 18));
}

// --- The list

void KQRecommendCompanyController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQRecommendCompanyController>(); });
}

void KQRecommendCompanyController::viewDidLoad() {
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    auto table = std::make_shared<ui::TableView>(root.bounds());
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->registerClass([](const std::string& identifier) { return KQRecommendCompanyCell::make(identifier); },
                         KQRecommendCompanyCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<KQRecommendCompanyController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setTableFooterView(std::make_shared<ui::View>());
    root.addSubview(table);
    tableView_ = table;

    KQCompanyPositions::setupNavTitleWihtPreString(*this, kTitle, countLine("0"));
    loadMorePage_ = 1;
    creatDateTime_.clear();
    getData();
    table->setRefreshFooter(
        KQFooterRefresh::make(KQFormControls::action(*this, &KQRecommendCompanyController::loadMoreData)));
}

void KQRecommendCompanyController::viewWillAppear(bool animated) {
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQRecommendCompanyController::viewWillDisappear(bool animated) {
    kits::Analytics::shared().endLogPageView(kPageName);
}

std::shared_ptr<ui::RefreshFooter> KQRecommendCompanyController::footer() const {
    auto table = tableView();
    return table ? table->refreshFooter() : nullptr;
}

void KQRecommendCompanyController::request(const std::string& createDateTime, int pageIndex,
                                           std::function<void(const nlohmann::json&)> answered,
                                           std::function<void()> failed) {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("OperateType", "more");
    headers.emplace_back("CreateDateTime", createDateTime);
    headers.emplace_back("PageIndex", std::to_string(pageIndex));
    headers.emplace_back("PageSize", std::to_string(kPageSize));
    KQBackendRequest::post(KQService::Home, kController, kAction, headers, std::move(answered),
                           std::move(failed));
}

void KQRecommendCompanyController::appendCompanies(const nlohmann::json& envelope) {
    auto userInfo = envelope.find("userInfo");
    if (userInfo == envelope.end()) return;
    for (auto& record : base::recordsFromJson<KQRecommendCompanyModel>(*userInfo))
        dataArr_.push_back(std::make_shared<KQRecommendCompanyModel>(std::move(record)));
}

void KQRecommendCompanyController::markEndWhenComplete(int count) {
    if (static_cast<int>(dataArr_.size()) < count) return;
    if (auto refresh = footer()) refresh->endRefreshingWithNoMoreData();
}

void KQRecommendCompanyController::getData() {
    KQProgressHUD::showMessage(kBusyText);
    loadingFirstPage_ = true;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    request(
        "", 1,
        [weak](const nlohmann::json& envelope) {
            KQProgressHUD::hideHUD();
            auto screen = std::static_pointer_cast<KQRecommendCompanyController>(weak.lock());
            if (!screen) return;
            screen->loadingFirstPage_ = false;
            screen->dataArr_.clear();
            const int count = KQBackendRequest::count(envelope);
            if (KQBackendRequest::accepted(envelope)) {
                // An answered page takes the placeholder of an earlier failure away.
                KQProgressHUD::hideCustomViewNotNetWorkForView(screen->view().get());
                KQCompanyPositions::setupNavTitleWihtPreString(
                    *screen, kTitle, countLine(KQBackendRequest::text(envelope, "Count")));
                ++screen->loadMorePage_;
                screen->creatDateTime_ = KQBackendRequest::text(envelope, "timeFlag");
                screen->appendCompanies(envelope);
            }
            if (auto table = screen->tableView()) table->reloadData();
            screen->markEndWhenComplete(count);
        },
        [weak] {
            KQProgressHUD::hideHUD();
            auto screen = std::static_pointer_cast<KQRecommendCompanyController>(weak.lock());
            if (!screen) return;
            screen->loadingFirstPage_ = false;
            KQProgressHUD::showCustomViewNotNetWorkToView(screen->view().get());
        });
}

void KQRecommendCompanyController::loadMoreData() {
    if (loadingFirstPage_) {
        if (auto refresh = footer()) refresh->endRefreshing();
        return;
    }
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    request(
        creatDateTime_, loadMorePage_,
        [weak](const nlohmann::json& envelope) {
            auto screen = std::static_pointer_cast<KQRecommendCompanyController>(weak.lock());
            if (!screen) return;
            if (KQBackendRequest::accepted(envelope)) {
                ++screen->loadMorePage_;
                screen->appendCompanies(envelope);
                if (auto table = screen->tableView()) table->reloadData();
            } else {
                KQProgressHUD::showMessageWithoutImage(kNoMoreText);
            }
            if (auto refresh = screen->footer()) refresh->endRefreshing();
            screen->markEndWhenComplete(KQBackendRequest::count(envelope));
        },
        [weak] {
            auto screen = std::static_pointer_cast<KQRecommendCompanyController>(weak.lock());
            if (!screen) return;
            if (auto refresh = screen->footer()) refresh->endRefreshing();
        });
}

int KQRecommendCompanyController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQRecommendCompanyController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQRecommendCompanyCell>(
        tableView.dequeueReusableCellWithIdentifier(KQRecommendCompanyCell::kReuseIdentifier, indexPath));
    if (!cell) cell = KQRecommendCompanyCell::make();
    if (indexPath.row < static_cast<int>(dataArr_.size())) cell->setModel(dataArr_[indexPath.row]);
    return cell;
}

std::optional<double> KQRecommendCompanyController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath&) {
    return KQRecommendCompanyCell::kRowHeight;
}

void KQRecommendCompanyController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= static_cast<int>(dataArr_.size())) return;
    auto navigation = navigationController();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboard);
    if (!navigation || !storyboard) return;
    auto screen = storyboard->instantiateViewControllerWithIdentifier(kCompanyPageScene);
    auto company = std::dynamic_pointer_cast<KQShowsCompany>(screen);
    if (!company) return;
    company->setModel(dataArr_[indexPath.row]);
    navigation->pushViewController(screen, true);
}
