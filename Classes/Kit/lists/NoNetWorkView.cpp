/*
 * Builds the no-network placeholder in code and registers that builder under a nib name, so
 * whoever loads the nib by name gets a full-screen view with two centred lines of text.
 */
#include "Classes/Kit/lists/NoNetWorkView.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

std::shared_ptr<ui::View> buildNoNetworkNib() {
    // The screen's bounds are only the starting size; the flexible masks let the view follow its
    // parent afterwards.
    const ui::Rect screen = ui::Screen::main().bounds();
    auto view = std::make_shared<NoNetWorkView>(screen);
    view->setBackgroundColor(ui::Color::hex(0xf2f2f2));
    view->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);

    // The two labels meet at mid-height: on a screen 640 high the notice spans 280 to 320 and the
    // hint 320 to 344. Flexible top and bottom margins keep them around the middle when the height
    // changes.
    auto notice = std::make_shared<ui::Label>(
        ui::Rect::make(20, screen.size.height / 2 - 40, screen.size.width - 40, 40));
    notice->setText("获取数据失败，请检查您的网络设置");
    notice->setFont(ui::Font::systemFont(15));
    notice->setTextColor(ui::Color::gray());
    notice->setTextAlignment(ui::TextAlignment::Center);
    notice->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin |
                                ui::AutoresizingFlexibleBottomMargin);
    view->addSubview(notice);

    auto hint =
        std::make_shared<ui::Label>(ui::Rect::make(20, screen.size.height / 2, screen.size.width - 40, 24));
    hint->setText("下拉刷新重试");
    hint->setFont(ui::Font::systemFont(13));
    hint->setTextColor(ui::Color::lightGray());
    hint->setTextAlignment(ui::TextAlignment::Center);
    hint->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin |
                              ui::AutoresizingFlexibleBottomMargin);
    view->addSubview(hint);
    return view;
}

}  // namespace

void NoNetWorkView::registerNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, buildNoNetworkNib);
}
