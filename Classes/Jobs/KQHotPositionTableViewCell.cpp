/*
 * Flows names through a collection view inside a table row and keeps the host informed of the
 * height they need. setData() reloads the collection, whose layout asks this cell for item counts
 * and sizes; a changed content height then comes back through the scroll observer and goes out by
 * updateHeight. A tap goes out by clickItem. The host should set both callbacks before the data,
 * since a height reported with no callback set is not repeated.
 */
#include "Classes/Jobs/KQHotPositionTableViewCell.h"

#include "Classes/Jobs/KQHotPositionCollectionViewCell.h"
#include "Classes/Kit/categories/NSString+DesMeasure.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kSpacing = 10;

}  // namespace

std::shared_ptr<KQHotPositionTableViewCell> KQHotPositionTableViewCell::make(std::string reuseIdentifier) {
    auto cell =
        std::make_shared<KQHotPositionTableViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // awake() uses shared_from_this(), which works only once a shared_ptr owns the cell, so it
    // cannot run in the constructor. Create cells through make(): one constructed directly has no
    // collection.
    cell->awake();
    return cell;
}

KQHotPositionTableViewCell::KQHotPositionTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

KQHotPositionTableViewCell::~KQHotPositionTableViewCell() {
    // The collection can outlive the cell if something else holds it. The raw pointer is needed
    // because shared_from_this() no longer works during destruction.
    if (auto collection = collectionView()) collection->removeScrollObserver(this);
}

void KQHotPositionTableViewCell::awake() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto& content = *contentView();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->sectionInset = ui::EdgeInsets{kSpacing, kSpacing, kSpacing, kSpacing};
    layout->minimumInteritemSpacing = kSpacing;
    layout->minimumLineSpacing = kSpacing;
    auto collection = std::make_shared<ui::CollectionView>(content.bounds(), layout);
    collection->setAccessibilityLabel("collectionView");
    collection->setBackgroundColor(ui::Color::white());
    // The row grows to the full content instead, and scrolling is left to the table.
    collection->setScrollEnabled(false);
    collection->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    collection->registerClass<KQHotPositionCollectionViewCell>(KQHotPositionCollectionViewCell::kReuseIdentifier);
    content.addSubview(collection);
    collectionView_ = collection;
    auto self = std::static_pointer_cast<KQHotPositionTableViewCell>(shared_from_this());
    collection->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    // The inner cast goes to the flow-layout interface first, the base through which the cell is
    // handled as a CollectionViewDelegate.
    collection->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    collection->addScrollObserver(std::static_pointer_cast<ui::ScrollViewObserver>(self));
    // The starting point for comparison: only a height different from this one is reported.
    observedHeight_ = collection->contentSize().height;
}

void KQHotPositionTableViewCell::setData(std::vector<KQPositionClassificationsModel::HotPosition> data) {
    data_ = std::move(data);
    if (auto collection = collectionView()) {
        collection->reloadData();
        // Lays out the new names now instead of at the next pass, so updateHeight may run before
        // setData() returns.
        collection->layoutIfNeeded();
    }
}

int KQHotPositionTableViewCell::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(data_.size());
}

std::shared_ptr<ui::CollectionViewCell> KQHotPositionTableViewCell::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQHotPositionCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(KQHotPositionCollectionViewCell::kReuseIdentifier,
                                                              indexPath));
    // A negative index turns into a very large number here, so the single comparison with size()
    // covers both ends.
    const auto item = static_cast<size_t>(indexPath.item());
    if (cell && item < data_.size()) cell->textLabel()->setText(data_[item].name);
    return cell;
}

std::optional<ui::Size> KQHotPositionTableViewCell::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& collectionView, ui::CollectionViewLayout&, const ui::IndexPath& indexPath) {
    const auto item = static_cast<size_t>(indexPath.item());
    if (item >= data_.size()) return ui::Size{kItemPadding, kItemHeight};
    const double width = collectionView.bounds().width() - kItemPadding;
    // A name measured 52 points wide gets a tile of 72 x 30. The max keeps the limit from going
    // negative while the collection is narrower than the padding.
    const ui::Size text = Des::sizeWithFont(data_[item].name, ui::Font::systemFont(13), std::max(0.0, width));
    return ui::Size{text.width + kItemPadding, kItemHeight};
}

void KQHotPositionTableViewCell::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                      const ui::IndexPath& indexPath) {
    const auto item = static_cast<size_t>(indexPath.item());
    if (item >= data_.size()) return;
    // The block may reload the table and with it this cell's data.
    const std::string name = data_[item].name;
    // The block may also drop the table's last reference to this cell, which would destroy
    // clickItem while it is still running.
    auto keepAlive = shared_from_this();
    if (clickItem) clickItem(name);
}

void KQHotPositionTableViewCell::scrollViewContentSizeDidChange(ui::ScrollView& scrollView) {
    const double height = scrollView.contentSize().height;
    // Changes of width alone end here. A host that lays the row out again in updateHeight also
    // stops here once the height has settled.
    if (height == observedHeight_) return;
    // Stored before the call, so a nested notification with the same height, raised from inside
    // the block, is not reported twice.
    observedHeight_ = height;
    if (updateHeight) updateHeight(height);
}
