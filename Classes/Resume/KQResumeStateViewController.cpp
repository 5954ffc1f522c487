/*
 * Builds a strip of three tab buttons and leaves the switching between lists to tabs_, which calls
 * makeList to create a list and placeList to position its view. One index ties it together: it
 * picks the title, is the button's tag and selects the list.
 */
#include "Classes/Resume/KQResumeStateViewController.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Resume/KQAllResumeStateListController.h"
#include "Classes/Resume/KQBeViewedListController.h"
#include "Classes/Resume/KQWaitInterviewListController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Storyboard.h"

namespace {
// The order must match the indexes makeList switches on, or a title would stand over another tab's
// list.
constexpr const char* kTabTitles[] = {"被查看", "面试邀请", "全部"};
// The interview scene's top tucks under the tab strip's shadow.
constexpr double kInterviewListOffset = -11;
}  // namespace

void KQResumeStateViewController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQResumeStateViewController>(); });
    // makeList instantiates the interview list by its scene name, so that scene has to be
    // registered as well.
    KQWaitInterviewListController::registerScene();
}

KQResumeStateViewController::KQResumeStateViewController()
    : tabs_(3, &KQResumeStateViewController::makeList,
            [this](const std::shared_ptr<ui::View>& listView, int index) { placeList(listView, index); }) {}

void KQResumeStateViewController::viewDidLoad() {
    setTitle(kTitle);
    auto& root = *view();
    root.setBackgroundColor(ui::Color::groupTableViewBackground());
    auto strip = std::make_shared<ui::View>(ui::Rect::make(0, 0, root.bounds().width(), kTabHeight));
    strip->setAccessibilityLabel("cutView");
    strip->setBackgroundColor(ui::Color::white());
    strip->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root.addSubview(strip);
    // Must be set before the first select, because placeList measures from the strip's bottom and
    // would start at 0 without it. The reference is weak; the root view keeps the strip alive.
    cutView_ = strip;
    // A root 375 wide gives three buttons of 125, starting at 0, 125 and 250.
    const double width = root.bounds().width() / 3;
    for (int index = 0; index < 3; ++index) {
        auto button = KQFormControls::button(*strip, std::string("tab") + std::to_string(index),
                                             ui::Rect::make(width * index, 0, width, kTabHeight), kTabTitles[index],
                                             nullptr);
        button->setTag(index);
        button->setTitleColor(ui::Color::darkGray());
        button->setTitleColor(ui::Color::rgb255(250, 100, 40), ui::ControlStateSelected);
        button->addTarget(this, ui::ControlEventTouchUpInside,
                          KQFormControls::action(*this, &KQResumeStateViewController::tabClick));
        tabs_.addButton(button);
    }
    // Comes last, once the strip and all three buttons exist. The start index is read only here,
    // so it has to be set before the view loads.
    tabs_.select(*this, initViewIndex_);
}

void KQResumeStateViewController::tabClick(ui::Button& sender) {
    tabs_.tabClick(*this, sender);
}

std::shared_ptr<ui::ViewController> KQResumeStateViewController::makeList(int index) {
    switch (index) {
        case kBeViewed: return std::make_shared<KQBeViewedListController>();
        case kInterviews: {
            auto board = ui::Storyboard::storyboardWithName(kStoryboard);
            return board ? board->instantiateViewControllerWithIdentifier(KQWaitInterviewListController::kScene)
                         : nullptr;
        }
        case kAllStates: return std::make_shared<KQAllResumeStateListController>();
        default: return nullptr;
    }
}

void KQResumeStateViewController::placeList(const std::shared_ptr<ui::View>& listView, int index) {
    auto& root = *view();
    // With the strip's bottom at 44, the interview list starts at 33 and the others at 44; in a
    // root 600 high they are 567 and 556 high.
    const double top =
        (cutView() ? cutView()->frame().maxY() : 0) + (index == kInterviews ? kInterviewListOffset : 0);
    listView->setFrame(ui::Rect::make(0, top, root.bounds().width(), root.bounds().height() - top));
    listView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // Index 0 puts the list behind the strip, which therefore covers the 11 points where the
    // interview list overlaps it.
    root.insertSubview(listView, 0);
}
