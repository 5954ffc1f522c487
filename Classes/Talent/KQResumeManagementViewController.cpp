/*
 * Builds a screen of three tab buttons over a thin divider, with the chosen tab's list filling the
 * rest. The tabs_ helper drives it: viewDidLoad selects the first tab and tabClick the later ones,
 * makeList supplies a tab's controller, and placeList fits its view under the divider. Layout runs
 * through constraints on the root view, so loadView must install a root that carries them. The
 * scenes have to be registered before the interviews tab is chosen, since its list comes from the
 * storyboard.
 */
#include "Classes/Talent/KQResumeManagementViewController.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Talent/KQAllResumeListViewController.h"
#include "Classes/Talent/KQInterviewListViewController.h"
#include "Classes/Talent/KQPendingListViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

namespace {
// A title's position here is its button's tag, so the order must agree with the tab constants that
// makeList switches on.
constexpr const char* kResumeManagementTabTitles[] = {"待处理", "面试", "简历库"};
}  // namespace

// Two scenes go into one storyboard: this screen, and the interview list that makeList later asks
// for by identifier.
void KQResumeManagementViewController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQResumeManagementViewController>(); });
    ui::Storyboard::registerScene(kStoryboard, KQInterviewListViewController::kScene,
                                  [] { return std::make_shared<KQInterviewListViewController>(); });
}

// The 3 must match the title array and the button loop in viewDidLoad; a new tab changes all of
// them, and makeList too.
KQResumeManagementViewController::KQResumeManagementViewController()
    : tabs_(3, &KQResumeManagementViewController::makeList,
            [this](const std::shared_ptr<ui::View>& listView, int) { placeList(listView); }) {}

void KQResumeManagementViewController::loadView() {
    // The lists hang from the divider by constraints, so that they follow the tabs' height.
    setView(std::make_shared<ui::ConstrainedView>(ui::Screen::main().bounds()));
}

// The cast is unchecked and holds only because loadView installs a ConstrainedView; with another
// kind of root it would be undefined behaviour.
ui::LayoutConstraints& KQResumeManagementViewController::constraints() {
    return static_cast<ui::ConstrainedView&>(*view()).constraints;
}

void KQResumeManagementViewController::viewDidLoad() {
    setTitle(kTitle);
    auto root = view();
    root->setBackgroundColor(ui::Color::groupTableViewBackground());
    auto strip = std::make_shared<ui::View>(ui::Rect::make(0, 0, root->bounds().width(), kTabHeight));
    strip->setBackgroundColor(ui::Color::white());
    root->addSubview(strip);
    auto divider = std::make_shared<ui::View>(ui::Rect::make(0, kTabHeight, root->bounds().width(), 1));
    divider->setAccessibilityLabel("cutView");
    divider->setBackgroundColor(ui::Color::rgb255(229, 229, 229));
    root->addSubview(divider);
    // Has to be set before the select at the end of viewDidLoad, because placeList ties a list's
    // top edge to this divider.
    cutView_ = divider;
    constraints().addFormat("H:|[strip]|", {{"strip", strip}});
    constraints().addFormat("H:|[cutView]|", {{"cutView", divider}});
    // The strip takes 44 points from the top and the divider 1, so the lists begin at 45. The
    // format has no closing edge, which leaves the space below open for them.
    constraints().addFormat("V:|[strip(tab)][cutView(1)]", {{"strip", strip}, {"cutView", divider}},
                            {{"tab", kTabHeight}});
    // Three equal columns: a root 375 points wide gives buttons of 125 at x 0, 125 and 250. The
    // autoresizing mask lets them follow when the strip's width changes.
    const double width = root->bounds().width() / 3;
    for (int index = 0; index < 3; ++index) {
        auto button = KQFormControls::button(*strip, std::string("tab") + std::to_string(index),
                                             ui::Rect::make(width * index, 0, width, kTabHeight),
                                             kResumeManagementTabTitles[index], nullptr);
        button->setTag(index);
        button->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleLeftMargin |
                                    ui::AutoresizingFlexibleRightMargin);
        button->setTitleColor(ui::Color::darkGray());
        button->setTitleColor(ui::Color::rgb255(250, 100, 40), ui::ControlStateSelected);
        button->addTarget(this, ui::ControlEventTouchUpInside,
                          KQFormControls::action(*this, &KQResumeManagementViewController::tabClick));
        tabs_.addButton(button);
    }
    // Comes last because it can build a list at once, which needs the buttons and the divider. The
    // index is read only here, so setInitViewIndex has to be called before the view loads.
    tabs_.select(*this, initViewIndex_);
}

void KQResumeManagementViewController::tabClick(ui::Button& sender) {
    tabs_.tabClick(*this, sender);
}

// Each call makes a new controller; keeping it is left to tabs_. The result is null for an index
// that names no tab, and for the interviews when the storyboard is not found.
std::shared_ptr<ui::ViewController> KQResumeManagementViewController::makeList(int index) {
    switch (index) {
        case kPending:
            return std::make_shared<KQPendingListViewController>();
        case kInterviews: {
            auto board = ui::Storyboard::storyboardWithName(kStoryboard);
            return board
                       ? board->instantiateViewControllerWithIdentifier(KQInterviewListViewController::kScene)
                       : nullptr;
        }
        case kAllResumes:
            return std::make_shared<KQAllResumeListViewController>();
        default:
            return nullptr;
    }
}

// The list joins the root before its constraints are added, since they relate it to the root and
// to the divider beside it. In a root 667 points high it runs from 45 to the bottom, 622 in all.
void KQResumeManagementViewController::placeList(const std::shared_ptr<ui::View>& listView) {
    auto root = view();
    root->addSubview(listView);
    auto& layout = constraints();
    layout.equal(listView, ui::LayoutAttribute::Left, nullptr, ui::LayoutAttribute::Left);
    layout.equal(listView, ui::LayoutAttribute::Right, nullptr, ui::LayoutAttribute::Right);
    layout.equal(listView, ui::LayoutAttribute::Bottom, nullptr, ui::LayoutAttribute::Bottom);
    layout.equal(listView, ui::LayoutAttribute::Top, cutView(), ui::LayoutAttribute::Bottom);
    // Laying out now gives the list its final frame before this call returns, instead of at the
    // next layout pass.
    root->setNeedsLayout();
    root->layoutIfNeeded();
}
