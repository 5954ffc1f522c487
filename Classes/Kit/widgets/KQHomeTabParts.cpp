/*
 * Assembles the header pieces of a home tab from plain functions that keep no state of their own.
 * makeBar() puts a navigation bar inside the table, fits its search box between the side items and
 * calls followScroll() once for the starting look; the screen then calls followScroll() as the
 * table scrolls. makeHotStrip() and hotCell() belong together through the cell identifier and the
 * tile size. Taps pass through onTap(), except for the rewards item, which takes its action
 * directly. The remaining functions fill carousel pages, switch the navigation controller's bar
 * and put a city name on the button.
 */
#include "Classes/Kit/widgets/KQHomeTabParts.h"

#include <algorithm>

#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"
#include "Classes/Kit/categories/UIButton+KQLoadeRemoteImage.h"
#include "Classes/Kit/categories/UIImage+Color.h"
#include "Classes/Kit/categories/UIImage+Extension.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/models/KQLocationUpdates.h"
#include "Classes/Kit/widgets/KQCustomeBtn.h"
#include "Classes/Kit/widgets/KQExchangeImageTitleButton.h"
#include "Classes/Kit/widgets/KQHomeCarousel.h"
#include "Classes/Kit/widgets/KQSingleImageCollectionViewCell.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace KQHomeTabParts {
namespace {

constexpr double kBarHeight = 64;
// Kept free on both sides of the search box, between it and the nearest bar item.
constexpr double kBarItemGap = 6;
constexpr double kTileWidth = 110;
// makeHotStrip() registers the cell class under this name and hotCell() dequeues by it, so both
// must use the same one.
constexpr const char* kTileIdentifier = "cell";

// A tile of the hot strip: the strip's height less the insets above and below.
ui::Size hotTileSize(double stripHeight) {
    // The 16 is the 8 above plus the 8 below in makeHotStrip()'s section inset, and must change
    // with it. A strip 100 high gets tiles of 110 by 84.
    return ui::Size{kTileWidth, stripHeight - 16};
}

// Target serves as the key of the registration, while the work is in the action. An empty action
// makes the tap do nothing; calling an empty std::function would throw.
void onTap(ui::Control& control, const void* target, std::function<void()> action) {
    control.addTarget(target, ui::ControlEventTouchUpInside, [action = std::move(action)](ui::Control&) {
        if (action) action();
    });
}

std::shared_ptr<ui::Button> textButton(const std::string& title, double fontSize, const ui::Color& color) {
    auto button = ui::Button::make(ui::ButtonType::Custom);
    button->setTitle(title);
    button->setTitleColor(color);
    button->titleLabel()->setFont(ui::Font::systemFont(fontSize));
    return button;
}

}  // namespace

void addShortcuts(ui::View& header, double top, const void* target, const std::vector<Shortcut>& shortcuts) {
    // The header must already have its width, since the columns are computed once from its bounds.
    const double width = header.bounds().width() / 4;
    int index = 0;
    for (const auto& shortcut : shortcuts) {
        // Column and row come from the index: shortcut 5 lands in column 1 of row 1, at x = width
        // and y = top + 75.
        const double x = (index % 4) * width, y = top + (index / 4) * kShortcutRowHeight;
        auto button = KQCustomeBtn::make(ui::Rect::make(x, y, width, kShortcutRowHeight));
        button->setImage(ui::Image::named(shortcut.image));
        button->setTitle(shortcut.title);
        button->setTitleColor(ui::Color::darkGray());
        button->titleLabel()->setFont(ui::Font::systemFont(13));
        button->setAccessibilityLabel(shortcut.outlet);
        onTap(*button, target, shortcut.action);
        header.addSubview(button);
        ++index;
    }
    // Rounds up to whole rows: 4 shortcuts give 7 / 4 = 1 row, 5 give 8 / 4 = 2.
    const int rows = (index + 3) / 4;
    // Lies within the last point of the bottom row, so the shortcuts take up exactly rows *
    // kShortcutRowHeight. It is added after the buttons to be drawn over them.
    auto rule = std::make_shared<ui::View>(
        ui::Rect::make(0, top + rows * kShortcutRowHeight - 1, header.bounds().width(), 1));
    rule->setBackgroundColor(ui::Color::groupTableViewBackground());
    header.addSubview(rule);
}

// Uses the band's y, width and height but not its x: both views are placed as if the band began at
// the header's left edge.
void addBand(ui::View& header, ui::Rect band, const std::string& heading, const std::string& link,
             const std::string& outlet, const void* target, std::function<void()> action) {
    auto title = std::make_shared<ui::Label>(ui::Rect::make(12, band.y(), 150, band.height()));
    title->setText(heading);
    title->setFont(ui::Font::boldSystemFont(15));
    header.addSubview(title);
    auto button = textButton(link, 13, KQThemeColor());
    // 90 wide and starting 102 before the band's end, the link stops 12 short of it, mirroring the
    // heading's left margin.
    button->setFrame(ui::Rect::make(band.width() - 102, band.y(), 90, band.height()));
    button->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Right;
    button->setAccessibilityLabel(outlet);
    onTap(*button, target, std::move(action));
    header.addSubview(button);
}

Bar makeBar(ui::TableView& table, const void* target, const std::string& placeholder, std::function<void()> city,
            std::function<void()> search, std::function<void()> rewards) {
    const double width = ui::Screen::main().bounds().width();
    Bar made;
    auto bar = std::make_shared<ui::NavigationBar>(ui::Rect::make(0, 0, width, kBarHeight));
    bar->setAccessibilityLabel("navBar");
    bar->setBarStyle(ui::BarStyle::Black);

    auto cityButton = KQExchangeImageTitleButton::make(ui::Rect::make(0, 0, 50, 25));
    cityButton->setAccessibilityLabel("cityBtn");
    cityButton->setImage(ui::Image::named("homgpage_navi_left"));
    cityButton->setTitle(std::string(kDefaultCity));
    cityButton->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Left;
    cityButton->titleLabel()->setFont(ui::Font::systemFont(15));
    onTap(*cityButton, target, std::move(city));
    auto space = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FixedSpace);
    // A negative fixed space pulls the city button closer to the screen's edge than the bar's own
    // margin would leave it.
    space->width = -10;
    made.itemHolder = std::make_shared<ui::ViewController>();
    // The items go on the holder's navigation item and not on the screen's, so the caller must
    // keep the returned Bar for as long as the bar shows.
    ui::NavigationItem& item = made.itemHolder->navigationItem();
    item.leftBarButtonItems = {space, ui::BarButtonItem::withCustomView(cityButton)};

    auto searchBox = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(0, 0, 250, 30));
    searchBox->setAccessibilityLabel("searchBtn");
    searchBox->setBackgroundColor(ui::Color::white(1, 0.7));
    searchBox->layer().cornerRadius = 3;
    searchBox->setImage(ui::Image::named("search_icon"));
    searchBox->setImage(ui::Image::named("search_icon"), ui::ControlStateHighlighted);
    searchBox->setTitle(placeholder);
    searchBox->setTitleColor(ui::Color::gray());
    searchBox->titleLabel()->setFont(ui::Font::systemFont(13));
    searchBox->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Left;
    // Equal and opposite left and right insets shift the content without squeezing it: the icon
    // moves 10 to the right and the title 15, which opens a gap of 5 between them.
    searchBox->imageEdgeInsets = ui::EdgeInsets{0, 10, 0, -10};
    searchBox->titleEdgeInsets = ui::EdgeInsets{0, 15, 0, -15};
    onTap(*searchBox, target, std::move(search));
    item.titleView = searchBox;
    item.setRightBarButtonItem(Extension::itemWithTarget(target, std::move(rewards), "reward", "reward"));

    table.addSubview(bar);
    bar->showItems(made.itemHolder, nullptr);
    // The bar's images fade; nothing is painted under them.
    bar->setTranslucent(false);
    bar->setBarTintColor(ui::Color::clear());
    // The search box keeps clear of the items beside it, as a phone's bar narrows a title view
    // that does not fit between them.
    bar->layoutIfNeeded();
    // The frames read here are valid only after the layout pass above. Left becomes the furthest
    // right edge of the left items, and right the nearest left edge of the right ones; with no
    // items they stay at the bar's edges.
    double left = 0, right = width;
    for (const auto& view : bar->leftItemViews()) left = std::max(left, view->frame().maxX());
    for (const auto& view : bar->rightItemViews()) right = std::min(right, view->frame().x());
    // The title view is centred, so the tighter side decides and counts twice. With width 375,
    // left 60 and right 320 the sides have 127.5 and 132.5, giving 2 * (127.5 - 6) = 243, and the
    // 250-wide box shrinks to 243.
    const double room = 2 * (std::min(width / 2 - left, right - width / 2) - kBarItemGap);
    if (room < searchBox->frame().width()) {
        // Items that meet or pass the middle make the room negative; the width then stops at 0.
        searchBox->setFrame(ui::Rect::make(0, 0, std::max(room, 0.0), searchBox->frame().height()));
        bar->setNeedsLayout();
    }
    made.bar = bar;
    made.city = cityButton;
    // Sets position, alpha and background for the current offset, so the bar looks right before
    // the first scroll.
    followScroll(table, *bar);
    return made;
}

// Has to run on each change of the table's offset, because the bar is a subview of the table and
// would otherwise scroll away with the content.
void followScroll(ui::TableView& table, ui::NavigationBar& bar) {
    const double y = table.contentOffset().y;
    auto frame = bar.frame();
    // Moving the bar by the content offset cancels the scrolling, so it appears fixed.
    bar.setFrame(ui::Rect::make(frame.x(), y, frame.width(), frame.height()));
    // Cells that the table adds later would otherwise cover the bar.
    table.bringSubviewToFront(&bar);
    if (y < 0) {
        // Pulled down by 25, y is -25 and the alpha -25 / 50 + 1 = 0.5; at 50 it reaches 0. The
        // background stays as it last was.
        bar.setAlpha(y / kFadeDistance + 1);
        return;
    }
    // Undoes the fade of an earlier pull, since the bar may come back from a negative offset.
    bar.setAlpha(1);
    if (y < 10) {
        bar.setBackgroundImage(Extension::resizedImageWithName("head_bg_gradient", 0.5, 1));
        return;
    }
    auto background = ui::Image::named("head_bg");
    // The opacity follows the offset: 0.1 at 10, 0.5 at 50, and 1 from 100 on. If the image is
    // missing or cannot be faded, the bar keeps its previous background.
    auto faded = background ? Color::imageByApplyingAlpha(*background, std::min(y / 100, 1.0)) : nullptr;
    if (!faded) return;
    const ui::Size size = faded->size();
    // Caps of half the size leave only the middle to stretch, so the image's edges keep their
    // shape across the bar's width.
    bar.setBackgroundImage(faded->stretchableImage(int(size.width / 2), int(size.height / 2)));
}

std::shared_ptr<ui::CollectionView> makeHotStrip(ui::Rect frame,
                                                 const std::shared_ptr<ui::CollectionViewDataSource>& dataSource,
                                                 const std::shared_ptr<ui::CollectionViewDelegate>& delegate) {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->scrollDirection = ui::CollectionViewScrollDirection::Horizontal;
    // Computed once from the frame given here; a later change of the strip's height does not
    // resize the tiles.
    layout->itemSize = hotTileSize(frame.height());
    layout->sectionInset = ui::EdgeInsets{8, 12, 8, 12};
    layout->minimumLineSpacing = 8;
    auto strip = std::make_shared<ui::CollectionView>(frame, layout);
    strip->setAccessibilityLabel("popularRecommendCollectionView");
    strip->setBackgroundColor(ui::Color::white());
    strip->showsHorizontalScrollIndicator = false;
    // Registration has to come before the first dequeue in hotCell().
    strip->registerClass<KQSingleImageCollectionViewCell>(kTileIdentifier);
    strip->setDataSource(dataSource);
    strip->setDelegate(delegate);
    return strip;
}

std::shared_ptr<ui::CollectionViewCell> hotCell(ui::CollectionView& strip, const ui::IndexPath& indexPath,
                                                const std::vector<KQADModel>& ads) {
    auto cell = std::dynamic_pointer_cast<KQSingleImageCollectionViewCell>(
        strip.dequeueReusableCellWithReuseIdentifier(kTileIdentifier, indexPath));
    // Still hands back a cell when the dequeued one is of another type, so the caller never gets
    // null.
    if (!cell) return std::make_shared<KQSingleImageCollectionViewCell>();
    auto image = cell->imageView.lock();
    // A cell gets its image view on first use. The content view owns it and the cell refers to it
    // weakly, so a recycled cell finds it again and no second one is stacked on top.
    if (!image) {
        image = std::make_shared<ui::ImageView>(cell->contentView()->bounds());
        image->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        image->setBackgroundColor(ui::Color::groupTableViewBackground());
        cell->contentView()->addSubview(image);
        cell->imageView = image;
    }
    // The lower bound is checked before the cast to size_t, which would turn a negative index into
    // a huge one. The image is requested for the tile size that the layout uses.
    if (indexPath.item() >= 0 && indexPath.item() < static_cast<int>(ads.size()))
        KQLoadeRemoteImage::kq_setImageWithURLString(*image, ads[size_t(indexPath.item())].Path.value_or(""),
                                                     ui::ImageBox(hotTileSize(strip.frame().height())));
    return cell;
}

void showPages(KQHomeCarousel& carousel, const std::vector<KQHomePageAdModel>& ads) {
    // Must come first: it replaces the old page buttons with new ones, tagged so that
    // pageButton(i) belongs to ads[i].
    carousel.setPageCount(static_cast<int>(ads.size()));
    // The carousel's own count bounds the loop too, as it may differ from the list's size when
    // setPageCount() returns early.
    for (int i = 0; i < carousel.pageCount() && i < static_cast<int>(ads.size()); ++i) {
        if (auto page = carousel.pageButton(i))
            KQLoadeRemoteImage::kq_setImageWithURLString(*page, ads[size_t(i)].paPath.value_or(""),
                                                         ui::ImageBox(page->frame().size),
                                                         ui::ControlStateNormal);
    }
}

void willAppear(ui::ViewController& screen, bool animated) {
    if (auto navigation = screen.navigationController())
        navigation->setNavigationBarHidden(true, !navigation->isNavigationBarHidden() && animated);
    // Light status bar text suits the dark bar style set in makeBar(). It is set even without a
    // navigation controller.
    screen.setPreferredStatusBarStyle(ui::StatusBarStyle::LightContent);
}

void willDisappear(ui::ViewController& screen, bool animated) {
    // The bar hidden for this screen comes back for the screens pushed over it (their back button).
    if (auto navigation = screen.navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void showCityOf(device::Geocoder& geocoder, const device::Location& location,
                std::weak_ptr<KQExchangeImageTitleButton> cityButton) {
    // Gives up a request still under way, so that the newest location is the one being looked up.
    geocoder.cancelGeocode();
    // The button may be gone by the time the answer arrives, hence the weak capture. The error
    // argument is ignored: an empty list is enough to leave the title alone, and front() needs at
    // least one entry.
    geocoder.reverseGeocodeLocation(location, [cityButton](const std::vector<device::Placemark>& found, const auto&) {
        auto city = cityButton.lock();
        if (city && !found.empty()) city->setTitle(KQLocationUpdates::cityOf(found.front()));
    });
}

}  // namespace KQHomeTabParts
