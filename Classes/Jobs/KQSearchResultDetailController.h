#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ViewController.h"

class KQCompanyInfo;
class KQFuliView;
class KQPositionInfo;
struct KQSearResultModel;

namespace ui {
class Button;
class ScrollView;
class View;
}  // namespace ui

// A position's page opened from a list that already holds the whole record (favourites, a
// company's positions, application records): a position tab and a company tab switched by two
// image buttons in the navigation bar, and for person accounts a bottom bar with favourite,
// share and apply (or call). It loads nothing but the read count; everything shown comes from
// the opener's record, which it never changes, so the buttons start from the list's state.
//
// Opening: make it, setModel() with the list item, push it. Open to visitors (their favourite
// and apply ask for a login). Other subsystems make it by name: the initial screen of the
// storyboard kStoryboard. Main thread only.
class KQSearchResultDetailController : public ui::ViewController,
                                       public KQAllowGuestAccess,
                                       public ui::ActionSheetDelegate {
  public:
    static constexpr const char* kStoryboard = "KQSearchResultDetailController";
    static constexpr const char* kPageName = "职位详情";
    static constexpr double kToolBarHeight = 55;

    // Makes this screen the initial screen of kStoryboard (repeating is harmless).
    static void registerStoryboard();
    // What a row of a list does: pushes the screen for the row's item on the list's stack.
    static void open(ui::ViewController& list, std::shared_ptr<KQSearResultModel> model);

    std::string className() const override { return "KQSearchResultDetailController"; }
    std::optional<std::string> pageName() const override;
    void viewDidLoad() override;

    // The position shown; set before the push.
    void setModel(std::shared_ptr<KQSearResultModel> model) { model_ = std::move(model); }
    [[nodiscard]] const std::shared_ptr<KQSearResultModel>& model() const { return model_; }

    // --- Actions.
    // A title button: shows its tab (a tap on the selected one does nothing).
    void change(ui::Button& sender);
    void scBtnClick(ui::Button& sender);
    void fxBtnClick();
    void sqBtnClick(ui::Button& sender);
    void callPhone();
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

    // --- What the screen shows.
    // 55 for a person account, else 0 (no bottom bar).
    [[nodiscard]] double toolBarHeight() const { return toolBarHeight_; }
    [[nodiscard]] std::shared_ptr<ui::Button> zw() const { return zw_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> gs() const { return gs_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ScrollView> zwScrollView() const { return zwScrollView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ScrollView> gsScrollView() const { return gsScrollView_.lock(); }
    [[nodiscard]] std::shared_ptr<KQPositionInfo> positionInfo() const { return positionInfo_.lock(); }
    [[nodiscard]] std::shared_ptr<KQFuliView> fuliView() const { return fuliView_.lock(); }
    [[nodiscard]] std::shared_ptr<KQCompanyInfo> companyInfo() const { return companyInfo_.lock(); }
    // The bottom bar and its buttons; nullptr without a bar.
    [[nodiscard]] std::shared_ptr<ui::View> toolBar() const { return toolBar_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> scBtn() const { return scBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> fxBtn() const { return fxBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> mainBtn() const { return mainBtn_.lock(); }

  private:
    void buildTitleSwitch();
    void buildToolBar();
    void buildPositionTab();
    void buildCompanyTab();
    void sendReadCount();
    // A favourite or an application with the busy HUD: nothing more while one of its kind runs,
    // and `accepted` acts on the screen after a good answer. A refusal shows its message, a
    // failure the no-network notice; the buttons stay as they are.
    void sendMark(const char* action, const char* busyText, KQBackendRequest::Headers headers,
                  void (*accepted)(KQSearchResultDetailController&));

    std::shared_ptr<KQSearResultModel> model_;
    double toolBarHeight_ = 0;
    std::weak_ptr<ui::Button> zw_;
    std::weak_ptr<ui::Button> gs_;
    std::weak_ptr<ui::ScrollView> zwScrollView_;
    std::weak_ptr<ui::ScrollView> gsScrollView_;
    std::weak_ptr<KQPositionInfo> positionInfo_;
    std::weak_ptr<KQFuliView> fuliView_;
    std::weak_ptr<KQCompanyInfo> companyInfo_;
    std::weak_ptr<ui::View> toolBar_;
    std::weak_ptr<ui::Button> scBtn_;
    std::weak_ptr<ui::Button> fxBtn_;
    std::weak_ptr<ui::Button> mainBtn_;
    // The numbers the call sheet offers, in its button order after "取消".
    std::vector<std::string> phones_;
};
