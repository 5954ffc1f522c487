#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "platform/ui/StackConstraints.h"
#include "platform/ui/ViewController.h"

namespace ui {
class View;
}  // namespace ui

// The seeker's own resume, read-only, as a company sees it: the head, the basic information, the
// work experiences, the education entries and the self-introduction stacked in one scroll view,
// each section under a title bar. A scene of the storyboard "KQProfileViewController", reached
// by its segue of the same name; the opener sets nothing. The resume is loaded once; a refused
// load leaves the page blank.
class KQScanResumeController : public ui::ViewController {
  public:
    static constexpr const char* kStoryboard = "KQProfileViewController";
    static constexpr const char* kScene = "KQScanResumeController";
    static constexpr const char* kSegue = "KQScanResumeController";
    static constexpr const char* kPageName = "简历预览页";
    static constexpr double kGap = 10;  // as KQResumeSections
    static constexpr double kTitleHeight = 35;
    static constexpr double kInfoHeight = 169;
    // Registers the scene and its segue.
    static void registerScene();

    std::string className() const override { return "KQScanResumeController"; }
    std::optional<std::string> pageName() const override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }
    void setModel(std::shared_ptr<KQReceiveResumeModel> model) { model_ = std::move(model); }
    // A section's title bar: " title" beside the icon, a hairline at the bottom; the tag is the
    // section's number (0 to 3).
    [[nodiscard]] static std::shared_ptr<ui::View> setupTitleViewWithTitle(const std::string& title,
                                                                         const std::string& image, int tag);
    // The content view that holds the blocks; nullptr until the resume has loaded.
    [[nodiscard]] std::shared_ptr<ui::StackedView> contentView() const { return contentView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::StackedScrollView> scrollView() const { return scrollView_.lock(); }

  private:
    void getData();
    void setupView();

    std::shared_ptr<KQReceiveResumeModel> model_;
    std::weak_ptr<ui::StackedScrollView> scrollView_;
    std::weak_ptr<ui::StackedView> contentView_;
};
