#include "Classes/Community/CrazyLotteryViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Community/ActivityRuleDetailsViewController.h"
#include "Classes/Community/LotteryDetailsTableViewController.h"
#include "Classes/Community/LotteryGradientView.h"
#include "Classes/Community/LotteryResultViewController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Timer.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr const char* kCellIdentifier = "cell";
constexpr const char* kLotteryController = "LotteryContacts";
constexpr double kCheckBoxSide = 20;

KQRequest lotteryRequest(const char* action, const char* busyText) {
    return KQRequest{.service = KQService::Home,
                     .controller = kLotteryController,
                     .action = action,
                     .headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get()),
                     .busyText = std::string(busyText)};
}

}  // namespace

void CrazyLotteryViewController::registerScenes() {
    for (const char* storyboard : {KQCustormTabBarController::kProfileStoryboard,
                                   KQCustormTabBarController::kCompanyProfileStoryboard})
        ui::Storyboard::registerScene(storyboard, kScene,
                                      [] { return std::make_shared<CrazyLotteryViewController>(); });
}

std::shared_ptr<CrazyLotteryViewController> CrazyLotteryViewController::self() {
    return std::static_pointer_cast<CrazyLotteryViewController>(shared_from_this());
}

void CrazyLotteryViewController::viewDidLoad() {
    setTitle(kTitle);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        kRecordsTitle,
        base::whileAlive(
            *this, [](CrazyLotteryViewController& screen, ui::BarButtonItem&) { screen.rightBtnClick(); }),
        ui::BarButtonItemStyle::Plain));
    // Three cells and four gaps of a sixteenth of the screen fill one row: three columns.
    const double width = ui::Screen::main().bounds().width();
    cellEdgeInsets_ = width * 0.25 * 0.25;
    cellSize_ = {width * 0.25, width * 0.25 * 1.17};
    buildLayout();
    loadData();
}

void CrazyLotteryViewController::buildLayout() {
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto background = std::make_shared<LotteryGradientView>(bounds);
    background->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    root->addSubview(background);

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    const double gridHeight = 3 * cellSize_.height + 4 * cellEdgeInsets_;
    auto grid =
        std::make_shared<ui::CollectionView>(ui::Rect::make(0, 0, bounds.width(), gridHeight), layout);
    grid->setAccessibilityLabel("collectionView");
    grid->setBackgroundColor(ui::Color::clear());
    grid->registerClass<ui::CollectionViewCell>(kCellIdentifier);
    auto me = self();
    grid->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(me));
    grid->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(me));
    root->addSubview(grid);
    collectionView_ = grid;

    auto draw =
        std::make_shared<ui::Button>(ui::Rect::make((bounds.width() - 200) / 2, gridHeight + 16, 200, 46));
    draw->setAccessibilityLabel("button");
    draw->setTitle(std::string(kIdleTitle));
    draw->setTitleColor(ui::Color::white());
    draw->titleLabel()->setFont(ui::Font::boldSystemFont(18));
    draw->setBackgroundColor(ui::Color::rgb255(255, 85, 91));
    draw->layer().cornerRadius = 23;
    draw->setTag(kIdleTag);
    draw->addTarget(this, ui::ControlEventTouchUpInside,
                    base::whileAlive(*this, [](CrazyLotteryViewController& screen, ui::Control&) {
                        screen.buttonClick();
                    }));
    root->addSubview(draw);
    button_ = draw;

    const double rowY = gridHeight + 78;
    auto agree = std::make_shared<ui::Button>(ui::Rect::make(40, rowY, kCheckBoxSide, kCheckBoxSide));
    agree->setAccessibilityLabel("agreeBtn");
    agree->setBackgroundImage(ui::Image::withColor(ui::Color::white(), {kCheckBoxSide, kCheckBoxSide}));
    agree->setBackgroundImage(
        ui::Image::withColor(ui::Color::rgb255(255, 85, 91), {kCheckBoxSide, kCheckBoxSide}),
        ui::ControlStateSelected);
    agree->setTitle(std::string(), ui::ControlStateNormal);
    agree->setTitle(std::string("✓"), ui::ControlStateSelected);
    agree->setTitleColor(ui::Color::white(), ui::ControlStateSelected);
    agree->layer().borderWidth = 1;
    agree->layer().borderColor = ui::Color::rgb255(255, 85, 91);
    agree->addTarget(this, ui::ControlEventTouchUpInside,
                     base::whileAlive(*this, [](CrazyLotteryViewController& screen, ui::Control&) {
                         screen.agreeBtnClick();
                     }));
    root->addSubview(agree);
    agreeBtn_ = agree;
    auto read = std::make_shared<ui::Label>(ui::Rect::make(66, rowY, 100, kCheckBoxSide));
    read->setFont(ui::Font::systemFont(13));
    read->setTextColor(ui::Color::darkGray());
    read->setText("我已阅读并同意");
    root->addSubview(read);
    auto rules =
        std::make_shared<ui::Button>(ui::Rect::make(160, rowY - 5, bounds.width() - 180, kCheckBoxSide + 10));
    rules->setAccessibilityLabel("userProtocol");
    rules->setTitle(std::string("《宽桥轩抽奖活动规则》"));
    rules->setTitleColor(ui::Color::rgb255(200, 30, 40));
    rules->titleLabel()->setFont(ui::Font::systemFont(13));
    rules->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Left;
    rules->addTarget(this, ui::ControlEventTouchUpInside,
                     base::whileAlive(*this, [](CrazyLotteryViewController& screen, ui::Control&) {
                         screen.userProtocol();
                     }));
    root->addSubview(rules);
}

std::shared_ptr<ui::CollectionViewCell> CrazyLotteryViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath);
    auto content = cell->contentView();
    const auto earlier = content->subviews();
    for (const auto& subview : earlier) subview->removeFromSuperview();
    auto picture = std::make_shared<ui::ImageView>();
    picture->setAccessibilityLabel("prize");
    if (isLottery_) {
        cell->setBackgroundColor(ui::Color::rgb255(255, 247, 154));
        picture->setFrame(ui::Rect::make(0, 0, cellSize_.width, cellSize_.height));
        picture->setImage(ui::Image::named(indexPath.item() == selectedIndex_ ? "zhong_2" : "zhong_1"));
    } else {
        cell->setBackgroundColor(ui::Color::rgb255(255, 85, 91));
        picture->setFrame(ui::Rect::make(1, 1, cellSize_.width - 2, cellSize_.height - 2));
        if (indexPath.item() >= 0 && static_cast<std::size_t>(indexPath.item()) < data_.size())
            KQLoadeRemoteImage::kq_setImageWithURLString(*picture,
                                                         data_[static_cast<std::size_t>(indexPath.item())],
                                                         ui::ImageBox(picture->frame().size));
    }
    content->addSubview(picture);
    return cell;
}

void CrazyLotteryViewController::reloadGrid() {
    if (auto grid = collectionView()) grid->reloadData();
}

// --- Actions

void CrazyLotteryViewController::agreeBtnClick() {
    if (auto agree = agreeBtn()) agree->setSelected(!agree->isSelected());
}

void CrazyLotteryViewController::userProtocol() {
    auto rules = std::make_shared<ActivityRuleDetailsViewController>();
    rules->setActivityID(ActivityRuleDetailsViewController::kLotteryActivity);
    if (auto navigation = navigationController()) navigation->pushViewController(rules, true);
}

void CrazyLotteryViewController::rightBtnClick() {
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<LotteryDetailsTableViewController>(), true);
}

void CrazyLotteryViewController::buttonClick() {
    auto agree = agreeBtn();
    auto draw = button();
    if (!agree || !agree->isSelected()) {
        KQProgressHUD::showError(kMustAgree);
        return;
    }
    if (!draw || draw->tag() != kIdleTag) return;
    draw->setTag(kDrawingTag);
    draw->setTitle(std::string(kRunningTitle));
    isLottery_ = true;
    lottery();
    base::Timer::scheduled(kRunSeconds, false, [screen = self()](base::Timer&) { screen->endLottery(); });
}

// --- A run

void CrazyLotteryViewController::lottery() {
    if (!isLottery_) return;
    ++selectedIndex_;
    if (static_cast<std::size_t>(selectedIndex_) >= data_.size()) selectedIndex_ = 0;
    reloadGrid();
    base::Timer::scheduled(kStepSeconds, false, [screen = self()](base::Timer&) { screen->lottery(); });
}

void CrazyLotteryViewController::endLottery() {
    // The grid keeps the last highlight until the draw's answer.
    isLottery_ = false;
    base::Timer::scheduled(kDrawDelaySeconds, false,
                           [screen = self()](base::Timer&) { screen->loadResult(); });
}

void CrazyLotteryViewController::loadResult() {
    KQBackendRequest::send(*this, lotteryRequest("StartSweepstakes", kDrawing),
                           [](CrazyLotteryViewController& screen, const KQAnswer& answer) {
                               screen.initLotteryView();
                               if (!answer.accepted()) return KQBackendRequest::end(answer);
                               // Whatever cell the highlight stopped on, the prize is the backend's.
                               auto result = std::make_shared<LotteryResultViewController>();
                               result->setData(KQBackendRequest::lastUserInfo(answer.envelope));
                               if (auto navigation = screen.navigationController())
                                   navigation->pushViewController(result, true);
                           });
}

void CrazyLotteryViewController::initLotteryView() {
    if (auto draw = button()) {
        draw->setTag(kIdleTag);
        draw->setTitle(std::string(kIdleTitle));
    }
    reloadGrid();
}

void CrazyLotteryViewController::loadData() {
    KQBackendRequest::send(
        *this, lotteryRequest("GetLotteryPrizeList", kLoadingPrizes),
        [](CrazyLotteryViewController& screen, const KQAnswer& answer) {
            if (answer.accepted()) {
                screen.data_.clear();
                const auto records = answer.envelope.find("userInfo");
                if (records != answer.envelope.end() && records->is_array())
                    for (const auto& prize : *records)
                        screen.data_.push_back(KQBackendRequest::text(prize, "MaterialURL"));
                return screen.reloadGrid();
            }
            // Unreachable: the grid stays as it was and nothing is said.
            if (answer.outcome != KQRequestOutcome::NoNetwork) KQBackendRequest::end(answer);
        });
}
