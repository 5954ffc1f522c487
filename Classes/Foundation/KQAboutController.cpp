/*
 * Builds the about page from stacked rows and handles the taps on them. The rows object hands out
 * the frames one after another, so the order of calls in viewDidLoad is the order on the page. The
 * button texts come from the bundle and the settings, and the screen keeps weak pointers to the
 * buttons. Taps on the version share one counter, which timers on the main run loop set back to
 * zero.
 */
#include "Classes/Foundation/KQAboutController.h"

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "platform/base/Bundle.h"
#include "platform/base/Settings.h"
#include "platform/base/Text.h"
#include "platform/base/Timer.h"
#include "platform/kits/BugReport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr const char* kAboutPageName = "关于页";
constexpr const char* kReportButtonOn = "问题反馈按钮已打开，下次启动应用后关闭";
constexpr double kRowHeight = 44;
constexpr double kCaptionWidth = 80;

// Short version 2.3 with build 45 gives a title ending in "v2.3 (45)".
std::string versionTitle() {
    const auto& bundle = base::Bundle::main();
    return "宽桥轩 v" + bundle.shortVersion() + " (" + bundle.build() + ")";
}

// The label is already in the parent on return; the pointer is for further styling and may be
// dropped.
std::shared_ptr<ui::Label> label(ui::View& parent, const ui::Rect& frame, const std::string& text,
                                 const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    parent.addSubview(label);
    return label;
}

// A white row: the caption on the left, the button with the value filling the rest.
std::shared_ptr<ui::Button> valueRow(ui::View& parent, KQFormRows& rows, const std::string& outlet,
                                     const std::string& caption, const std::string& value,
                                     std::function<void()> action) {
    const ui::Rect row = rows.next(kRowHeight);
    // The background spans the parent's full width, not just the row's, and is added first so that
    // the caption and the button lie on top of it.
    auto background =
        std::make_shared<ui::View>(ui::Rect::make(0, row.y(), parent.bounds().width(), row.height()));
    background->setBackgroundColor(ui::Color::white());
    background->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    parent.addSubview(background);
    label(parent, ui::Rect::make(row.x(), row.y(), kCaptionWidth, row.height()), caption,
          ui::Font::systemFont(15), ui::Color::darkGray());
    // The button starts where the caption ends: a row 300 wide leaves it 220.
    auto button = KQFormControls::button(
        parent, outlet,
        ui::Rect::make(row.x() + kCaptionWidth, row.y(), row.width() - kCaptionWidth, row.height()), value,
        std::move(action));
    button->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Right;
    button->titleLabel()->setFont(ui::Font::systemFont(14));
    // A long address shrinks rather than losing its middle.
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    // From 14 points the text can shrink to 8.4 at the least.
    button->titleLabel()->setMinimumScaleFactor(0.6);
    button->setTitleColor(KQThemeColor());
    return button;
}

}  // namespace

std::optional<std::string> KQAboutController::pageName() const {
    return kAboutPageName;
}

void KQAboutController::registerScenes() {
    // One factory serves both storyboards. It makes a new page on each call, so a tap count is not
    // carried from one page to the next.
    auto make = [] { return std::make_shared<KQAboutController>(); };
    ui::Storyboard::registerScene(KQCustormTabBarController::kProfileStoryboard, kScene, make);
    ui::Storyboard::registerScene(KQCustormTabBarController::kCompanyProfileStoryboard, kScene, make);
}

KQAboutController::KQAboutController() = default;

KQAboutController::~KQAboutController() {
    // A scheduled timer can outlast the page on its run loop, so the pending ones are stopped
    // here.
    for (const auto& reset : resets_) reset->invalidate();
}

void KQAboutController::viewDidLoad() {
    setTitle("关于宽桥轩");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white(0.94));
    KQFormRows rows(root, 60, 0);

    auto name = label(root, rows.next(40), "宽桥轩", ui::Font::boldSystemFont(28), KQThemeColor());
    name->setTextAlignment(ui::TextAlignment::Center);
    auto version = KQFormControls::button(root, "version", rows.next(30), versionTitle(),
                                          KQFormControls::action(*this, &KQAboutController::versionClick));
    version->titleLabel()->setFont(ui::Font::systemFont(15));
    version->setTitleColor(ui::Color::gray());
    version_ = version;
    auto slogan =
        label(root, rows.next(24), "珠宝行业的招聘与交流平台", ui::Font::systemFont(13), ui::Color::gray());
    slogan->setTextAlignment(ui::TextAlignment::Center);

    rows.skip(40);
    // The site as a person reads it; the row opens the whole address the settings name.
    url_ = valueRow(root, rows, "url", "官方网站", base::text::siteOf(base::Settings::string(kSiteSetting)),
                    KQFormControls::action(*this, &KQAboutController::urlClick));
    // One point of the grey root shows between the two white rows and divides them.
    rows.skip(1);
    phone_ = valueRow(root, rows, "phone", "客服电话", base::Settings::string(kPhoneSetting),
                      KQFormControls::action(*this, &KQAboutController::phoneClick));
}

void KQAboutController::urlClick() {
    auto button = url();
    auto navigation = navigationController();
    // Without a navigation controller there is nowhere to push the web page, so the tap does
    // nothing.
    if (!button || !navigation) return;
    auto web = std::make_shared<WebViewController>();
    // The address is read from the settings again because the button's title holds only the
    // shortened form.
    web->setUrl(base::Settings::string(kSiteSetting));
    navigation->pushViewController(web, true);
}

// The number is shown only.
void KQAboutController::phoneClick() {}

// Every tap but the fifth schedules a reset one second later, so the fifth must follow the
// first of its series within that second. Later taps count on and switch nothing.
void KQAboutController::versionClick() {
    // Taps at 0, 0.2, 0.4 and 0.6 seconds schedule resets at 1.0, 1.2, 1.4 and 1.6. A fifth at 0.8
    // raises the count from 4 to 5 and switches the button on. A fifth at 1.1 comes after the
    // first reset and counts as 1, and the reset at 1.2 clears it again.
    ++versionClickCount_;
    // The test is for equality, so a sixth tap in the same series counts 6 and only schedules its
    // own reset.
    if (versionClickCount_ == kTapsToReport) {
        KQProgressHUD::showSuccess(kReportButtonOn);
        kits::BugReport::shared().setReportButtonShown(true);
        return;
    }
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Timers that are no longer valid are dropped before a new one is added, so the vector doesn't
    // grow with each tap for as long as the page lives.
    std::erase_if(resets_, [](const auto& reset) { return !reset->isValid(); });
    resets_.push_back(
        base::Timer::scheduledOn(base::RunLoop::main(), kTapWindow, false, [weak](base::Timer&) {
            if (auto self = std::static_pointer_cast<KQAboutController>(weak.lock()))
                self->clearVersionClickCount();
        }));
}

// Clears the whole count rather than taking off one tap, so the oldest pending reset ends the
// series.
void KQAboutController::clearVersionClickCount() {
    versionClickCount_ = 0;
}
