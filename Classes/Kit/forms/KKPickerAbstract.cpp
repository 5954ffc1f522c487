/*
 * Puts a bottom panel with a toolbar on the application's last window and slides it in and out.
 * initWithTitle must run first: it computes the two frames that show and hide animate between, and
 * asks the virtual KKPickerComponentView for the content. The toolbar buttons lead to
 * KKPickerCancel or KKPickerCommit, which in this base only log and hide. Once hide has set
 * hiding_, nothing here clears it, so an instance serves for one showing.
 */
#include "Classes/Kit/forms/KKPickerAbstract.h"

#include <cstdio>

#include "Classes/Kit/categories/UIApplication+Extension.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

KKPickerAbstract::KKPickerAbstract() = default;

KKPickerAbstract::~KKPickerAbstract() {
    std::fprintf(stderr, "KKPicker Dealloc!!\n");
}

void KKPickerAbstract::initWithTitle(const std::string& title) {
    ui::Window* window = Extension::lastWindow();
    const ui::Rect host = window ? window->frame() : ui::Screen::main().bounds();
    const double w = host.size.width;
    const double h = host.size.height;
    // With a host 800 points high, the shown panel starts at 540 and the hidden one at 800, just
    // below the bottom edge.
    componentViewShowFrame = ui::Rect::make(0, h - kPanelHeight, w, kPanelHeight);
    componentViewHideFrame = ui::Rect::make(0, h, w, kPanelHeight);

    setFrame(host);
    setBackgroundColor(ui::Color::clear());

    componentContainerView = std::make_shared<ui::View>(componentViewHideFrame);
    // Both frames must be set before this call, because makeComponentView takes its width from the
    // hide frame.
    auto componentView = KKPickerComponentView();

    // The buttons end up inside this view, so a strong capture would form a cycle that keeps the
    // picker alive.
    std::weak_ptr<View> weakSelf = weak_from_this();
    auto act = [weakSelf](bool commit) {
        return [weakSelf, commit](ui::BarButtonItem&) {
            auto self = std::dynamic_pointer_cast<KKPickerAbstract>(weakSelf.lock());
            if (!self || self->hiding_) return;
            commit ? self->KKPickerCommit() : self->KKPickerCancel();
        };
    };
    auto cancel = ui::BarButtonItem::withTitle("  取消", act(false), ui::BarButtonItemStyle::Bordered);
    auto titleItem = ui::BarButtonItem::withTitle(title, nullptr, ui::BarButtonItemStyle::Plain);
    titleItem->tintColor = ui::Color::white();
    auto commit = ui::BarButtonItem::withTitle("确定  ", act(true), ui::BarButtonItemStyle::Done);
    toolbar_ = std::make_shared<ui::Toolbar>(ui::Rect::make(0, 0, w, kToolbarHeight));
    toolbar_->barTintColor = ui::Color::white(0, 0.85);
    toolbar_->translucent = true;
    toolbar_->setItems({cancel, ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace),
                        titleItem, ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace),
                        commit});
    toolbar_->sizeToFit();

    componentContainerView->addSubview(toolbar_);
    if (componentView) componentContainerView->addSubview(componentView);
    addSubview(componentContainerView);
    // From here the window shares ownership; without a window, the caller's reference is what
    // keeps the picker.
    if (window) window->addSubview(shared_from_this());
}

void KKPickerAbstract::show() {
    auto self = shared_from_this();
    auto container = componentContainerView;
    const ui::Rect target = componentViewShowFrame;
    ui::View::animate(kSlideDuration, 0, ui::AnimationCurveEaseOut, [self, container, target] {
        self->setBackgroundColor(ui::Color::rgb(0, 0, 0, kDimAlpha));
        if (container) container->setFrame(target);
    });
}

void KKPickerAbstract::hide() {
    // A second call, for example when a subclass's callback hides the picker itself, must not
    // start another animation.
    if (hiding_) return;
    hiding_ = true;
    // removeFromSuperview drops the window's reference, so the closures hold their own until the
    // completion has run.
    auto self = shared_from_this();
    auto container = componentContainerView;
    const ui::Rect target = componentViewHideFrame;
    ui::View::animate(
        kSlideDuration, 0, ui::AnimationCurveEaseIn,
        [self, container, target] {
            self->setBackgroundColor(ui::Color::clear());
            if (container) container->setFrame(target);
        },
        [self](bool) { self->removeFromSuperview(); });
}

std::shared_ptr<ui::View> KKPickerAbstract::KKPickerComponentView() {
    std::fprintf(stderr, "must implementation -(UIView *)KKPickerComponentView\n");
    return nullptr;
}

void KKPickerAbstract::KKPickerCancel() {
    std::fprintf(stderr, "KKPickerCancel:\n");
    hide();
}

void KKPickerAbstract::KKPickerCommit() {
    std::fprintf(stderr, "KKPickerCommit:\n");
    hide();
}

std::shared_ptr<ui::View> KKPickerAbstract::makeComponentView() const {
    // The 44-point toolbar and the 216 points here add up to the 260-point panel.
    const double w = componentViewHideFrame.size.width;
    auto view = std::make_shared<ui::View>(ui::Rect::make(0, kToolbarHeight, w, kComponentHeight));
    view->setBackgroundColor(ui::Color::white());
    view->setClipsToBounds(true);  // wheels draw rows beyond their middle band
    return view;
}
