/*
 * Shows a one-wheel chooser over the window and passes the confirmed text to a callback.
 * showPickerWithDataArray registers the layout, loads a view from it, hands over the data, fades
 * the view in and then positions the wheel. The wheel reads its rows from the view's dataArr
 * through weak references. Both buttons end in hide, which fades the view out and removes it from
 * the window, and only commit runs the callback.
 */
#include "Classes/Kit/forms/KQCommonPickerView.h"

#include <algorithm>

#include "Classes/Kit/categories/UIApplication+Extension.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kButtonBarHeight = 44;

std::shared_ptr<ui::Button> barButton(const std::string& title, ui::Rect frame) {
    auto button = ui::Button::make(ui::ButtonType::Custom, frame);
    button->setTitle(title);
    button->setTitleColor(ui::Color::hex(0x007aff));
    if (auto label = button->titleLabel()) label->setFont(ui::Font::systemFont(16));
    return button;
}

// Builds the layout in code for the screen's size; the autoresizing masks adapt it when show gives
// the view its host's bounds.
std::shared_ptr<ui::View> buildPickerNib() {
    const ui::Rect screen = ui::Screen::main().bounds();
    const double w = screen.size.width;
    const double h = screen.size.height;
    auto view = std::make_shared<KQCommonPickerView>(screen);
    view->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.3));
    view->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);

    const double panelHeight = kButtonBarHeight + ui::PickerView::kHeight;
    auto panel = std::make_shared<ui::View>(ui::Rect::make(0, h - panelHeight, w, panelHeight));
    panel->setBackgroundColor(ui::Color::white());
    panel->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    view->addSubview(panel);

    auto bar = std::make_shared<ui::View>(ui::Rect::make(0, 0, w, kButtonBarHeight));
    bar->setBackgroundColor(ui::Color::hex(0xf5f5f5));
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    panel->addSubview(bar);

    // The buttons sit inside this view, so their handlers hold it weakly to avoid a cycle.
    std::weak_ptr<KQCommonPickerView> weakView = view;
    auto cancel = barButton("取消", ui::Rect::make(0, 0, 70, kButtonBarHeight));
    cancel->addTarget(view.get(), ui::ControlEventTouchUpInside, [weakView](ui::Control&) {
        if (auto v = weakView.lock()) v->cancel();
    });
    bar->addSubview(cancel);
    auto commit = barButton("确定", ui::Rect::make(w - 70, 0, 70, kButtonBarHeight));
    // On a width of 375 the button spans 305 to 375; the flexible left margin keeps it at the
    // right edge when the width changes.
    commit->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    commit->addTarget(view.get(), ui::ControlEventTouchUpInside, [weakView](ui::Control&) {
        if (auto v = weakView.lock()) v->commit();
    });
    bar->addSubview(commit);

    auto wheel =
        std::make_shared<ui::PickerView>(ui::Rect::make(0, kButtonBarHeight, w, ui::PickerView::kHeight));
    wheel->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    wheel->setClipsToBounds(true);  // keeps the rows beyond the middle band off the button bar
    wheel->setDataSource(std::weak_ptr<ui::PickerViewDataSource>(view));
    wheel->setDelegate(std::weak_ptr<ui::PickerViewDelegate>(view));
    panel->addSubview(wheel);
    // The panel owns the wheel as a subview; the member is a weak reference, so users must lock it
    // and check for null.
    view->pickerView = wheel;
    return view;
}

}  // namespace

void KQCommonPickerView::registerNib() {
    // An earlier registration under this name is kept, so the layout registered first is the one
    // that gets loaded.
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, buildPickerNib);
}

void KQCommonPickerView::showPickerWithDataArray(std::vector<std::string> dataArr,
                                                 const std::string& selectedText, CommitBlock onCommit) {
    ui::Window* window = Extension::lastWindow();
    // Without a window nothing is shown and onCommit is not called.
    if (!window) return;
    window->endEditing(true);
    registerNib();
    auto view = std::dynamic_pointer_cast<KQCommonPickerView>(ui::Nib::loadNibNamed(kNibName));
    // The cast yields null when the registered layout builds some other kind of view.
    if (!view) return;
    view->dataArr = std::move(dataArr);
    view->commitBlock = std::move(onCommit);
    view->show(*window);

    auto wheel = view->pickerView.lock();
    if (!wheel) return;
    // The wheel was built before dataArr was filled, so it must reload before a row can be
    // selected.
    wheel->reloadAllComponents();
    // In {"全职", "兼职", "实习"} the text "兼职" gives row 1. With duplicates the first match wins, and
    // an empty list gives row 0.
    auto it = std::find(view->dataArr.begin(), view->dataArr.end(), selectedText);
    const int row = it == view->dataArr.end() ? 0 : int(it - view->dataArr.begin());
    wheel->selectRow(row, 0, true);
}

void KQCommonPickerView::show(ui::View& host) {
    setFrame(host.bounds());
    // The view must be transparent before it is added, or it would appear at once instead of
    // fading in.
    setAlpha(0);
    host.addSubview(shared_from_this());
    auto self = shared_from_this();
    ui::View::animate(kFadeDuration, [self] { self->setAlpha(1); });
}

void KQCommonPickerView::hide() {
    // Keeps repeated taps during the fade from starting a second animation and removal.
    if (hiding_) return;
    hiding_ = true;
    auto self = shared_from_this();
    ui::View::animate(
        kFadeDuration, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}

void KQCommonPickerView::cancel() {
    hide();
}

void KQCommonPickerView::commit() {
    // Guards the callback: a second tap during the fade must not confirm twice.
    if (hiding_) return;
    auto wheel = pickerView.lock();
    // The row is read from the wheel at this moment rather than tracked, and -1 stands for a wheel
    // that no longer exists.
    const int row = wheel ? wheel->selectedRowInComponent(0) : -1;
    // An empty list confirms an empty text rather than reading past the end.
    const std::string value = row >= 0 && size_t(row) < dataArr.size() ? dataArr[size_t(row)] : std::string();
    if (commitBlock) commitBlock(value);
    hide();
}

int KQCommonPickerView::pickerViewNumberOfRowsInComponent(ui::PickerView&, int) {
    return int(dataArr.size());
}

std::optional<std::string> KQCommonPickerView::pickerViewTitleForRowForComponent(ui::PickerView&, int row,
                                                                                 int) {
    // An out-of-range row gets an empty title rather than no value.
    if (row < 0 || size_t(row) >= dataArr.size()) return std::string();
    return dataArr[size_t(row)];
}
