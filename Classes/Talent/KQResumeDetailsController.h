#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQShowsUserResume.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/StackConstraints.h"
#include "platform/ui/ViewController.h"

class KQResumeDetailsBottomView;

// A candidate's resume as the backend prepares it for a company, loaded by its owner's user id
// or the id of the record handed over, in the context of a position or none. The page stacks the
// head, the job intention, the work, the education, the self-introduction and, when the opener
// asks for the interview, the last interview, the company's evaluation of it and the course of
// the application. A company account gets the action bar under it (72 points); every change of
// the bar reloads the page with the record's position and runs the opener's block. Nothing else
// reloads it. Created plainly; screens below this subsystem make it through the storyboard of its
// own name, which holds nothing else. Open to visitors. Titled "简历预览" when the resume is the
// signed-in user's own, else "简历详情".
class KQResumeDetailsController : public ui::ViewController,
                                  public KQShowsUserResume,
                                  public KQAllowGuestAccess {
  public:
    static constexpr const char* kPageName = "简历详情页";
    static constexpr double kBarHeight = 72;
    static constexpr double kSectionGap = 10;
    static constexpr double kTitleHeight = 35;
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQResumeDetailsController"; }
    std::optional<std::string> pageName() const override { return kPageName; }
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void setToUserId(const std::string& toUserId) override { toUserId_ = toUserId; }
    [[nodiscard]] const std::string& toUserId() const { return toUserId_; }
    void setModel(std::shared_ptr<KQReceiveResumeModel> model) override { model_ = std::move(model); }
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }
    void setPositionId(const std::string& positionId) { positionId_ = positionId; }
    [[nodiscard]] const std::string& positionId() const { return positionId_; }
    void setIsShowInterviewInfo(bool show) { isShowInterviewInfo_ = show; }
    [[nodiscard]] bool isShowInterviewInfo() const { return isShowInterviewInfo_; }
    // Called after a change of the bar has reloaded the page.
    void setNeedsRefreshData(std::function<void()> block) { needsRefreshData_ = std::move(block); }
    [[nodiscard]] const std::function<void()>& needsRefreshData() const { return needsRefreshData_; }
    [[nodiscard]] double footerViewHeight() const { return footerViewHeight_; }

    // The title by whose resume it is.
    [[nodiscard]] static std::string titleFor(const std::string& toUserId);
    // The resume of toUserId as the signed-in company reads it, in the context of positionId
    // (empty: none), with the interview when showInterview.
    [[nodiscard]] static KQRequest resumeRequest(const std::string& toUserId, const std::string& positionId,
                                                 bool showInterview);

    // Under the busy HUD "正在获取数据", hidden at the answer. quiet: the reload after a change of
    // the bar, whose own HUD ("邀请成功", "操作成功") says what was done: a busy view over it and
    // the hide at the answer would take that message away as soon as it showed.
    void loadData(bool quiet = false);
    void setupView();
    void setupFooterView();
    // A section's header: "  title" beside the image (none: no image), not tappable.
    [[nodiscard]] static std::shared_ptr<ui::View> setupTitleViewWithTitle(
        const std::string& title, const std::optional<std::string>& image, int tag);

    [[nodiscard]] std::shared_ptr<ui::StackedScrollView> scrollView() const { return scrollView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::StackedView> contentView() const { return contentView_.lock(); }
    [[nodiscard]] std::shared_ptr<KQResumeDetailsBottomView> bottomView() const { return bottomView_.lock(); }

  private:
    // The owner's id the load asks for: the set one, else the record's.
    [[nodiscard]] std::string requestedUserId() const;

    std::string toUserId_;
    std::string positionId_;
    bool isShowInterviewInfo_ = false;
    double footerViewHeight_ = 0;
    std::shared_ptr<KQReceiveResumeModel> model_;
    std::function<void()> needsRefreshData_;
    std::weak_ptr<ui::StackedScrollView> scrollView_;
    std::weak_ptr<ui::StackedView> contentView_;
    std::weak_ptr<KQResumeDetailsBottomView> bottomView_;
};
