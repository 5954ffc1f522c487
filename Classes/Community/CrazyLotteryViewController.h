#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class CollectionView;
}  // namespace ui

// The lottery, scene "CrazyLotteryViewController" of both personal-centre storyboards
// ("KQProfileViewController" and "KQCompanyProfileTableViewController"). The prizes show as a
// grid of pictures, three to a row. With the rules ticked, the draw button runs a highlight from
// cell to cell for three seconds and half a second later asks the backend for a draw: the backend
// alone decides the prize (the draw sends the account's identity and nothing else), whatever
// cell the highlight stopped on, and the prize shows on the result screen.
//
// A run outlives the screen: its timers hold the screen until the draw is sent, so a screen left
// mid-run still draws and nothing it calls is gone; once it has left its stack it pushes nothing.
// The button's tag is the draw state (0 idle, 1 running or waiting for the draw), the only guard
// against a second run. Open to visitors. Main thread only.
class CrazyLotteryViewController : public ui::ViewController,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegateFlowLayout,
                                   public KQAllowGuestAccess {
  public:
    static constexpr const char* kScene = "CrazyLotteryViewController";
    static constexpr const char* kTitle = "疯狂抽奖";
    static constexpr const char* kPageName = "疯狂抽奖页";
    static constexpr const char* kRecordsTitle = "记录";
    static constexpr const char* kIdleTitle = "开启抽奖";
    static constexpr const char* kRunningTitle = "正在抽奖";
    static constexpr const char* kMustAgree = "您必须阅读并同意《宽桥轩抽奖活动规则》";
    static constexpr const char* kLoadingPrizes = "加载奖品中...";
    static constexpr const char* kDrawing = "抽奖中...";
    static constexpr double kRunSeconds = 3.0;
    static constexpr double kStepSeconds = 0.1;
    static constexpr double kDrawDelaySeconds = 0.5;
    // The draw button's tag: idle, or a run or its draw under way.
    static constexpr int kIdleTag = 0;
    static constexpr int kDrawingTag = 1;

    // Makes this screen a scene of both personal-centre storyboards.
    static void registerScenes();

    std::string className() const override { return "CrazyLotteryViewController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;

    // Actions of the scene.
    void buttonClick();
    void agreeBtnClick();
    void userProtocol();
    void rightBtnClick();

    // The steps of a run.
    void loadData();
    void lottery();
    void endLottery();
    void loadResult();
    void initLotteryView();

    [[nodiscard]] std::shared_ptr<ui::CollectionView> collectionView() const {
        return collectionView_.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> button() const { return button_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> agreeBtn() const { return agreeBtn_.lock(); }
    // The prizes' picture addresses ("MaterialURL"), in the order the backend gave them.
    [[nodiscard]] const std::vector<std::string>& data() const { return data_; }
    [[nodiscard]] ui::Size cellSize() const { return cellSize_; }
    [[nodiscard]] double cellEdgeInsets() const { return cellEdgeInsets_; }
    [[nodiscard]] long selectedIndex() const { return selectedIndex_; }
    [[nodiscard]] bool isLottery() const { return isLottery_; }

    // The grid.
    int collectionViewNumberOfItemsInSection(ui::CollectionView&, int) override {
        return static_cast<int>(data_.size());
    }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                       ui::CollectionViewLayout&,
                                                                       const ui::IndexPath&) override {
        return cellSize_;
    }
    std::optional<ui::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&,
                                                                             ui::CollectionViewLayout&,
                                                                             int) override {
        return ui::EdgeInsets{cellEdgeInsets_, cellEdgeInsets_, cellEdgeInsets_, cellEdgeInsets_};
    }
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                  ui::CollectionViewLayout&,
                                                                                  int) override {
        return cellEdgeInsets_;
    }
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return cellEdgeInsets_;
    }

  private:
    void buildLayout();
    void reloadGrid();
    // The screen as the run's timers hold it.
    [[nodiscard]] std::shared_ptr<CrazyLotteryViewController> self();

    std::weak_ptr<ui::CollectionView> collectionView_;
    std::weak_ptr<ui::Button> button_;
    std::weak_ptr<ui::Button> agreeBtn_;
    std::vector<std::string> data_;
    ui::Size cellSize_;
    double cellEdgeInsets_ = 0;
    long selectedIndex_ = 0;
    bool isLottery_ = false;
};
