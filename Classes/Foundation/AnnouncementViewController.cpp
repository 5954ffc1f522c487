/*
 * Builds the announcement panel in code and handles the two ways out of it. loadView lays a white
 * panel over a half-transparent black root and keeps weak references to the title, the text and
 * the confirm button, since their superview owns them. Confirming goes through btnClick, which
 * stores the button's tag and then calls close; the × button calls close directly and stores
 * nothing. close detaches the view and the controller, then runs onClose if one is set.
 */
#include "Classes/Foundation/AnnouncementViewController.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"

namespace {

constexpr double kPanelMargin = 30;
constexpr double kPanelHeight = 360;

}  // namespace

void AnnouncementViewController::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = std::make_shared<ui::View>(screen);
    root->setBackgroundColor(ui::Color::black().withAlpha(0.5));

    // The panel keeps kPanelMargin free on both sides: a screen 320 wide gives a panel 260 wide.
    const double panelWidth = screen.width() - 2 * kPanelMargin;
    auto panel = std::make_shared<ui::View>(
        ui::Rect::make(kPanelMargin, (screen.height() - kPanelHeight) / 2, panelWidth, kPanelHeight));
    panel->setBackgroundColor(ui::Color::white());
    panel->layer().cornerRadius = 8;
    root->addSubview(panel);

    auto title = std::make_shared<ui::Label>(ui::Rect::make(40, 15, panelWidth - 80, 30));
    title->setFont(ui::Font::boldSystemFont(17));
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setAccessibilityLabel("titleLab");
    panel->addSubview(title);
    titleLab_ = title;

    // The text spans 55 to 290 (55 + 360 - 125) and the button below it 300 to 344, so a change of
    // kPanelHeight moves both together.
    auto content =
        std::make_shared<ui::TextView>(ui::Rect::make(15, 55, panelWidth - 30, kPanelHeight - 125));
    content->setEditable(false);
    content->setAccessibilityLabel("contentTextView");
    panel->addSubview(content);
    contentTextView_ = content;

    auto confirm =
        ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(15, kPanelHeight - 60, panelWidth - 30, 44));
    confirm->setTitle(kConfirmTitle);
    confirm->setBackgroundColor(KQThemeColor());
    confirm->setAccessibilityLabel("btn");
    confirm->addTarget(this, ui::ControlEventTouchUpInside,
                       KQFormControls::action(*this, &AnnouncementViewController::btnClick));
    panel->addSubview(confirm);
    btn_ = confirm;

    auto closer = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(panelWidth - 40, 10, 30, 30));
    closer->setTitle("×");
    closer->setTitleColor(ui::Color::gray());
    closer->setAccessibilityLabel("close");
    closer->addTarget(this, ui::ControlEventTouchUpInside,
                      [close = KQFormControls::action(*this, &AnnouncementViewController::close)](
                          ui::Control&) { close(); });
    panel->addSubview(closer);

    setView(root);
}

void AnnouncementViewController::btnClick(ui::Button& sender) {
    base::UserDefaults::standard().setInteger(sender.tag(), kLastAnnouncementKey);
    close();
}

void AnnouncementViewController::close() {
    // Keeps this controller alive until both steps are done: its parent may hold the last reference.
    auto self = shared_from_this();
    if (isViewLoaded()) view()->removeFromSuperview();
    removeFromParentViewController();
    // Moved into a local first, so the callback may set or clear onClose while it runs.
    if (auto closed = std::move(onClose)) closed();
}
