/*
 * Turns the navigation items of two screens, the top one and the one below it, into a title, item
 * buttons and a back button, then places and paints them. showItems() stores the screens weakly
 * and calls syncItems(), which records a snapshot, matches existing views to the current items and
 * lays out at once. Before layout and hit testing a fresh snapshot is compared with the recorded
 * one, and the views are rebuilt on a difference. layoutSubviews() relies on left_, right_ and
 * backShown_ as syncItems() left them, while draw() depends on the bar's look alone.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/base/Reset.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/BarItemKinds.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/ViewController.h"

namespace ui {
namespace {

constexpr double kEdgeMargin = 8;
constexpr double kItemSpacing = 6;
// Last resort of the colour chain in updateButton(), reached when the item, the bar's item colour
// and the tint are all unset.
const Color kDefaultItemColor = Color::rgb(0, 122 / 255.0, 1);

}  // namespace

// Everything syncItems() reads, by value or identity.
struct NavigationBar::ShownItems {
    // The pointers serve for comparison by address and own nothing. A different image object
    // therefore counts as a change even if it looks the same.
    struct Item {
        const BarButtonItem* item = nullptr;
        std::string title;
        const Image* image = nullptr;
        const Image* highlightedImage = nullptr;
        const View* customView = nullptr;
        std::optional<BarButtonSystemItem> systemItem;
        double width = 0;
        bool enabled = true;
        std::optional<Color> tintColor;
        // The defaulted comparison covers a newly added field by itself, but describe() in
        // itemsNow() fills the struct by position, so the field must be added there in the same
        // order.
        bool operator==(const Item&) const = default;
    };
    const ViewController* top = nullptr;
    const ViewController* previous = nullptr;
    std::string title;
    const View* titleView = nullptr;
    std::vector<Item> left;
    std::vector<Item> right;
    bool hidesBackButton = false;
    std::optional<Item> backItem;
    std::string previousTitle;
    // The tint is part of the snapshot because updateButton() falls back on it for item colours.
    std::optional<Color> barTint;
    bool operator==(const ShownItems&) const = default;
};

NavigationBarAppearance& NavigationBar::appearance() {
    // Allocated once and not deleted, so the returned reference stays valid to the end of the
    // process. A reset assigns defaults into the same object instead of replacing it.
    static NavigationBarAppearance* shared = [] {
        auto* a = new NavigationBarAppearance;
        base::registerReset([a] { *a = NavigationBarAppearance{}; });
        return a;
    }();
    return *shared;
}

NavigationBar::NavigationBar(Rect frame) : View(frame) {
    // The values are copied, so changing the appearance later leaves bars that already exist as
    // they are.
    const auto& a = appearance();
    backgroundImage_ = a.backgroundImage;
    shadowImage_ = a.shadowImage;
    barTintColor_ = a.barTintColor;
    titleFont_ = a.titleFont;
    titleColor_ = a.titleColor;
    barStyle_ = a.barStyle;
    translucent_ = a.translucent;
    itemFont_ = a.itemFont;
    itemColor_ = a.itemColor;
    disabledItemColor_ = a.disabledItemColor;
    if (a.tintColor) setTintColor(a.tintColor);
    setAutoresizingMask(AutoresizingFlexibleWidth);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(titleFont_);
    titleLabel_->setTextColor(titleColor_);
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setUserInteractionEnabled(false);
    addSubview(titleLabel_);
}

// Defined here because shown_ is a unique_ptr to ShownItems, which is incomplete in the header and
// must be complete where it is destroyed.
NavigationBar::~NavigationBar() = default;

NavigationBar::ShownItems NavigationBar::itemsNow() const {
    auto describe = [](const BarButtonItem& item) {
        return ShownItems::Item{&item,
                                item.title,
                                item.image.get(),
                                item.highlightedImage.get(),
                                item.customView.get(),
                                item.systemItem,
                                item.width,
                                item.enabled,
                                item.tintColor};
    };
    auto describeAll = [&](const std::vector<std::shared_ptr<BarButtonItem>>& items) {
        std::vector<ShownItems::Item> described;
        for (const auto& item : items)
            if (item) described.push_back(describe(*item));
        return described;
    };
    ShownItems now;
    // The locked pointers keep the screens alive while they are read. A screen that has been
    // destroyed reads as null, which differs from the recorded snapshot and so makes the next
    // check clear its title and items.
    auto top = top_.lock();
    auto previous = previous_.lock();
    now.top = top.get();
    now.previous = previous.get();
    now.barTint = tintColor();
    if (top) {
        NavigationItem& item = top->navigationItem();
        // syncItems() picks the title by the same rule. If the two disagreed, a title change could
        // go unnoticed.
        now.title = item.title.empty() ? top->title() : item.title;
        now.titleView = item.titleView.get();
        now.left = describeAll(item.leftBarButtonItems);
        now.right = describeAll(item.rightBarButtonItems);
        now.hidesBackButton = item.hidesBackButton;
    }
    if (previous) {
        NavigationItem& item = previous->navigationItem();
        if (item.backBarButtonItem) now.backItem = describe(*item.backBarButtonItem);
        now.previousTitle = item.title.empty() ? previous->title() : item.title;
    }
    return now;
}

void NavigationBar::syncItemsIfChanged() {
    // shown_ is null until the first syncItems(), so the first check syncs without comparing.
    if (!shown_ || *shown_ != itemsNow()) syncItems();
}

void NavigationBar::layoutIfNeeded() {
    // Comes before the base pass so that the pass works on the current set of views.
    syncItemsIfChanged();
    View::layoutIfNeeded();
}

std::shared_ptr<View> NavigationBar::hitTest(Point point) {
    // A tap goes to what the screen's items say now, not to what the last frame showed.
    syncItemsIfChanged();
    return View::hitTest(point);
}

void NavigationBar::setTitleTextAttributes(const Font& font, const Color& color) {
    titleFont_ = font;
    titleColor_ = color;
    titleLabel_->setFont(font);
    titleLabel_->setTextColor(color);
    // layoutSubviews() measures the title with titleFont_, so a new font needs a new title frame.
    setNeedsLayout();
}

void NavigationBar::setItemTextAttributes(const Font& font, std::optional<Color> color,
                                          std::optional<Color> disabledColor) {
    itemFont_ = font;
    itemColor_ = std::move(color);
    disabledItemColor_ = std::move(disabledColor);
    // Synced directly because the item font and colours are not in the snapshot, and
    // syncItemsIfChanged() would not see them change.
    syncItems();
}

void NavigationBar::showItems(const std::shared_ptr<ViewController>& top,
                              const std::shared_ptr<ViewController>& previous) {
    top_ = top;
    previous_ = previous;
    syncItems();
}

std::shared_ptr<Button> NavigationBar::backButton() const {
    // The button object is kept for reuse while it is off the bar, so the flag decides and not the
    // pointer.
    return backShown_ ? backButton_ : nullptr;
}

std::vector<std::shared_ptr<View>> NavigationBar::leftItemViews() const {
    std::vector<std::shared_ptr<View>> views;
    for (auto& iv : left_) views.push_back(iv.view);
    return views;
}

std::vector<std::shared_ptr<View>> NavigationBar::rightItemViews() const {
    std::vector<std::shared_ptr<View>> views;
    for (auto& iv : right_) views.push_back(iv.view);
    return views;
}

void NavigationBar::updateButton(Button& button, const BarButtonItem& item) {
    // The item's own title wins over the system item's. An image then replaces the text on the
    // button, but the title still serves as the accessibility label.
    std::string title = item.title;
    if (title.empty() && item.systemItem) title = systemItemTitle(*item.systemItem);
    button.setTitle(item.image ? std::optional<std::string>{} : std::optional<std::string>{title});
    button.setImage(item.image);
    button.setImage(item.highlightedImage, ControlStateHighlighted);
    // Image items are found by their image's name ("back").
    button.setAccessibilityLabel(item.image && title.empty() ? item.image->name() : title);
    // First set value wins: item tint, bar item colour, bar tint, then the default blue.
    const Color color = item.tintColor.value_or(itemColor_.value_or(tintColor().value_or(kDefaultItemColor)));
    button.setTitleColor(color);
    button.setTitleColor(color.withAlpha(0.3), ControlStateHighlighted);
    button.setTitleColor(disabledItemColor_.value_or(Color::gray()), ControlStateDisabled);
    button.titleLabel()->setFont(itemFont_);
    button.setEnabled(item.enabled);
    // A positive item width is used as given, even below 30. Otherwise the content is measured
    // with 12 points added and a floor of 30: an image 22 wide gives 34, one 10 wide gives 22 and
    // so 30.
    double width = item.width;
    if (width <= 0) {
        if (item.image)
            width = item.image->size().width + 12;
        else
            width = singleLineWidth(title, itemFont_) + 12;
        width = std::max(width, 30.0);
    }
    Rect f = button.frame();
    // Just the size is set here; the position comes from layoutSubviews().
    f.size = {width, kContentHeight};
    button.setFrame(f);
}

std::shared_ptr<View> NavigationBar::makeItemView(const std::shared_ptr<BarButtonItem>& item) {
    // A custom view is used as it is, with no target attached, so touches on it do not call the
    // item's press().
    if (item->customView) return item->customView;
    auto button = Button::make();
    // The handler holds the item weakly, so the button does not keep it alive and a tap after the
    // item is gone does nothing.
    std::weak_ptr<BarButtonItem> weakItem = item;
    button->addTarget(this, ControlEventTouchUpInside, [weakItem](Control&) {
        if (auto it = weakItem.lock()) it->press();
    });
    return button;
}

// Matches items to views by item address. Reused entries are taken out of `old`, so what remains
// there found no match and is for the caller to take off the bar. Null items are skipped, and a
// plain item listed twice gets two buttons, since the first match is already erased when the
// second is looked up.
std::vector<NavigationBar::ItemView> NavigationBar::syncSide(
    const std::string& label, const std::vector<std::shared_ptr<BarButtonItem>>& items,
    std::vector<ItemView>& old) {
    std::vector<ItemView> now;
    for (auto& item : items) {
        if (!item) continue;
        // Reuse the view an item already has, so that a touch in progress on it survives.
        auto it = std::find_if(old.begin(), old.end(), [&](const ItemView& iv) {
            return iv.item == item.get() && (!item->customView || iv.view == item->customView);
        });
        ItemView iv{item.get(), nullptr};
        if (it != old.end()) {
            iv.view = it->view;
            old.erase(it);
        } else {
            iv.view = makeItemView(item);
            if (iv.view->accessibilityLabel().empty()) iv.view->setAccessibilityLabel(label);
        }
        if (auto* button = dynamic_cast<Button*>(iv.view.get()); button && !item->customView) {
            updateButton(*button, *item);
            // A space is a hidden button: it shows nothing, yet layoutSubviews() still counts its
            // width.
            button->setHidden(isSpace(*item));
        }
        if (iv.view->superviewPtr() != this) addSubview(iv.view);
        now.push_back(std::move(iv));
    }
    return now;
}

void NavigationBar::syncItems() {
    // Recorded before anything is applied, so a change made while the views are being rebuilt
    // differs from it and is caught by the next check.
    shown_ = std::make_unique<ShownItems>(itemsNow());
    auto top = top_.lock();
    auto previous = previous_.lock();
    // Stands in when there is no top screen, so the code below clears the title and both sides
    // without a separate path.
    NavigationItem empty;
    NavigationItem& item = top ? top->navigationItem() : empty;

    // Title: a title view wins over the text.
    if (titleView_ != item.titleView) {
        // The superview is checked because a title view may have been moved elsewhere meanwhile,
        // and must then stay where it is.
        if (titleView_ && titleView_->superviewPtr() == this) titleView_->removeFromSuperview();
        titleView_ = item.titleView;
        if (titleView_) addSubview(titleView_);
    }
    std::string title = item.title;
    if (title.empty() && top) title = top->title();
    titleLabel_->setText(title);
    titleLabel_->setHidden(titleView_ != nullptr);

    auto oldLeft = std::move(left_);
    auto oldRight = std::move(right_);
    left_ = syncSide("leftBarButtonItem", item.leftBarButtonItems, oldLeft);
    right_ = syncSide("rightBarButtonItem", item.rightBarButtonItems, oldRight);
    for (auto& iv : oldLeft)
        if (iv.view->superviewPtr() == this) iv.view->removeFromSuperview();
    for (auto& iv : oldRight)
        if (iv.view->superviewPtr() == this) iv.view->removeFromSuperview();

    // The back button stands where no left item is: it shows the previous screen's back
    // item, else its title, else "Back".
    backShown_ = previous && left_.empty() && !item.hidesBackButton;
    if (backShown_) {
        if (!backButton_) {
            backButton_ = Button::make();
            backButton_->setAccessibilityLabel("Back");
            // weak_from_this() needs a bar already owned by a shared_ptr, which is not yet so in
            // the constructor. The weak pointer also keeps the bar's own button from holding the
            // bar alive.
            std::weak_ptr<View> weakBar = weak_from_this();
            backButton_->addTarget(this, ControlEventTouchUpInside, [weakBar](Control&) {
                auto bar = std::static_pointer_cast<NavigationBar>(weakBar.lock());
                if (bar && bar->onBack) {
                    // Runs a copy, so a handler that replaces onBack does not destroy the function
                    // being executed.
                    auto keep = bar->onBack;
                    keep();
                }
            });
        }
        // A temporary item lets updateButton() style the back button too. It takes just title,
        // image and tint from a custom back item; taps go to onBack, not to that item's press().
        BarButtonItem back;
        if (auto& custom = previous->navigationItem().backBarButtonItem) {
            back.title = custom->title;
            back.image = custom->image;
            back.tintColor = custom->tintColor;
        } else {
            back.title = previous->navigationItem().title.empty() ? previous->title()
                                                                  : previous->navigationItem().title;
            // A title measuring 130 becomes "Back", one of exactly 100 stays. A custom back item's
            // title is not shortened this way.
            if (back.title.empty() || singleLineWidth(back.title, itemFont_) > 100) back.title = "Back";
        }
        updateButton(*backButton_, back);
        if (backButton_->superviewPtr() != this) addSubview(backButton_);
    } else if (backButton_ && backButton_->superviewPtr() == this) {
        backButton_->removeFromSuperview();
    }
    setNeedsLayout();
    // Laid out at once, because hitTest() looks up the point right after a sync and needs the new
    // frames.
    layoutSubviews();
}

void NavigationBar::layoutSubviews() {
    const Rect b = bounds();
    // The content row is at the bottom of the bar: at a height of 64 it starts at 64 - 44 = 20,
    // below the status bar.
    const double top = b.height() - kContentHeight;
    auto place = [&](View& v, double x) {
        Rect f = v.frame();
        // A view without a height gets the full 44 and a taller one is cut to it. A view 30 high
        // lands at y = 20 + 7 = 27.
        const double h = std::min(f.height() > 0 ? f.height() : kContentHeight, kContentHeight);
        v.setFrame(Rect::make(x, top + (kContentHeight - h) / 2, f.width(), h));
    };
    double leftEdge = kEdgeMargin;
    if (backShown_ && backButton_) {
        place(*backButton_, leftEdge);
        leftEdge += backButton_->frame().width() + kItemSpacing;
    }
    for (auto& iv : left_) {
        place(*iv.view, leftEdge);
        // No gap follows a space, so its width is the whole distance it adds. Two buttons 30 wide
        // sit at 8 and 44 and leave leftEdge at 80.
        leftEdge += iv.view->frame().width() + (iv.item && isSpace(*iv.item) ? 0 : kItemSpacing);
    }
    double rightEdge = b.width() - kEdgeMargin;
    // Placed from the right edge inwards, so the first right item is the outermost.
    for (auto& iv : right_) {
        rightEdge -= iv.view->frame().width();
        place(*iv.view, rightEdge);
        rightEdge -= (iv.item && isSpace(*iv.item) ? 0 : kItemSpacing);
    }
    // The title is centred on the bar as long as it clears the items on both sides.
    const double side = std::max(leftEdge, b.width() - rightEdge);
    const double maxWidth = std::max(0.0, b.width() - 2 * side);
    if (titleView_) {
        Rect f = titleView_->frame();
        // A title view is limited by the edge margins, not by the items: at most 304 in a bar 320
        // wide.
        const double w = std::min(f.width(), b.width() - 2 * kEdgeMargin);
        const double h = std::min(f.height(), kContentHeight);
        titleView_->setFrame(Rect::make((b.width() - w) / 2, top + (kContentHeight - h) / 2, w, h));
    }
    const double textWidth = std::min(singleLineWidth(titleLabel_->text(), titleFont_) + 1, maxWidth);
    titleLabel_->setFrame(Rect::make((b.width() - textWidth) / 2, top, textWidth, kContentHeight));
}

void NavigationBar::draw(Canvas& canvas, const Rect& rect) const {
    const Rect b = bounds();
    Color fill =
        barTintColor_.value_or(barStyle_ == BarStyle::Black ? Color::white(0.1) : Color::white(0.97));
    // An explicit bar tint keeps its own alpha, even on a translucent bar.
    if (translucent_ && !barTintColor_) fill = fill.withAlpha(0.94);
    canvas.fillRect(b, fill);
    if (backgroundImage_) canvas.drawImage(*backgroundImage_, b);
    // The line lies inside the bounds, in the last half point. A shadow image takes its place, and
    // with a background image but no shadow image there is no line at all.
    const Rect line = Rect::make(b.x(), b.maxY() - 0.5, b.width(), 0.5);
    if (shadowImage_)
        canvas.drawImage(*shadowImage_, line);
    else if (!backgroundImage_)
        canvas.fillRect(line, Color::white(0, 0.3));
}

}  // namespace ui
