#include "im/kit/conversation/VXPluginBoardView.h"

#include <cmath>

#include "im/kit/conversation/VXBoardPlacement.h"
#include "im/kit/conversation/VXPluginBoardHorizontalCollectionViewLayout.h"
#include "platform/ui/Label.h"

std::shared_ptr<VXPluginBoardView> VXPluginBoardView::make(ui::Rect frame) {
    auto board = std::make_shared<VXPluginBoardView>(frame);
    board->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(board));
    board->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(board));
    return board;
}

VXPluginBoardView::VXPluginBoardView(ui::Rect frame)
    : VXPluginBoardView(frame, std::make_shared<VXPluginBoardHorizontalCollectionViewLayout>()) {}

VXPluginBoardView::VXPluginBoardView(ui::Rect frame,
                                     std::shared_ptr<VXPluginBoardHorizontalCollectionViewLayout> layout)
    : ui::CollectionView(frame, layout), layout_(std::move(layout)) {
    setPagingEnabled(true);
    setScrollEnabled(true);
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    setBackgroundColor(ui::Color::rgb255(248, 248, 248));
    registerClass<VXPluginBoardItem>(kCellIdentifier);
}

int VXPluginBoardView::itemsPerSection() const {
    return layout_->itemsPerSection();
}

void VXPluginBoardView::insertItemWithImage(std::shared_ptr<const ui::Image> image, const std::string& title,
                                            int index, int tag) {
    insertItem(std::make_shared<VXPluginBoardItem>(title, std::move(image), tag), index);
}

void VXPluginBoardView::insertItemWithImage(std::shared_ptr<const ui::Image> image, const std::string& title,
                                            int tag) {
    insertItemWithImage(std::move(image), title, static_cast<int>(allItems_.size()), tag);
}

void VXPluginBoardView::insertItem(std::shared_ptr<VXPluginBoardItem> item, int index) {
    if (item) {
        const int count = static_cast<int>(allItems_.size());
        if (index < 0 || index > count) index = count;
        allItems_.insert(allItems_.begin() + index, std::move(item));
    }
    reloadData();
}

void VXPluginBoardView::update(VXPluginBoardItem& item, const std::shared_ptr<const ui::Image>& image,
                               const std::optional<std::string>& title) {
    if (image) item.setImage(image);
    if (title) item.setTitle(*title);
    reloadData();
}

void VXPluginBoardView::updateItemAtIndex(int index, std::shared_ptr<const ui::Image> image,
                                          std::optional<std::string> title) {
    if (index < 0 || index >= static_cast<int>(allItems_.size())) return;
    update(*allItems_[static_cast<size_t>(index)], image, title);
}

void VXPluginBoardView::updateItemWithTag(int tag, const std::shared_ptr<const ui::Image>& image,
                                          const std::optional<std::string>& title) {
    for (auto& item : allItems_)
        if (item->tag() == tag) update(*item, image, title);
}

void VXPluginBoardView::removeItemWithTag(int tag) {
    for (size_t i = 0; i < allItems_.size();) {
        if (allItems_[i]->tag() == tag) {
            allItems_.erase(allItems_.begin() + static_cast<std::ptrdiff_t>(i));
            reloadData();
        } else {
            ++i;
        }
    }
}

void VXPluginBoardView::removeItemAtIndex(int index) {
    if (index < 0 || index >= static_cast<int>(allItems_.size())) return;
    allItems_.erase(allItems_.begin() + index);
    reloadData();
}

void VXPluginBoardView::removeAllItems() {
    allItems_.clear();
    reloadData();
}

// A row of dots under each page, the page's own one filled. Laid out anew for every count, so
// that the dots of an earlier count never linger.
void VXPluginBoardView::setPageTips(int pageCount) {
    for (auto& tip : pageTips_) tip->removeFromSuperview();
    pageTips_.clear();
    if (pageCount < 2) return;
    const ui::Rect frame = this->frame();
    for (int page = 0; page < pageCount; ++page) {
        std::string dots;
        for (int i = 0; i < pageCount; ++i) dots += i == page ? "•" : "◦";
        auto tip = std::make_shared<ui::Label>(
            ui::Rect::make(page * frame.width(), frame.height() - 25, frame.width(), 8));
        tip->setTextAlignment(ui::TextAlignment::Center);
        tip->setTextColor(ui::Color::rgb255(137, 137, 137));
        tip->setText(dots);
        addSubview(tip);
        pageTips_.push_back(std::move(tip));
    }
}

int VXPluginBoardView::numberOfSectionsInCollectionView(ui::CollectionView&) {
    const int sections = static_cast<int>(
        std::ceil(static_cast<float>(allItems_.size()) / static_cast<float>(itemsPerSection())));
    setPageTips(sections);
    return sections;
}

int VXPluginBoardView::collectionViewNumberOfItemsInSection(ui::CollectionView&, int section) {
    const int count = static_cast<int>(allItems_.size());
    const int perSection = itemsPerSection();
    return (section + 1) * perSection < count ? perSection : count - section * perSection;
}

std::shared_ptr<ui::CollectionViewCell> VXPluginBoardView::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VXPluginBoardItem>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    const size_t index = static_cast<size_t>(indexPath.row + indexPath.section * itemsPerSection());
    if (!cell || index >= allItems_.size()) return cell;
    const auto& item = allItems_[index];
    cell->contentView()->removeAllSubviews();
    cell->setTitle(item->title());
    cell->setImage(item->image());
    cell->setTag(item->tag());
    cell->layoutSubviews();
    return cell;
}

void VXPluginBoardView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                               const ui::IndexPath& indexPath) {
    const size_t index = static_cast<size_t>(indexPath.row + indexPath.section * itemsPerSection());
    auto delegate = pluginBoardDelegate.lock();
    if (!delegate || index >= allItems_.size()) return;
    delegate->pluginBoardViewClickedItemWithTag(*this, allItems_[index]->tag());
}

double VXPluginBoardView::getBoardViewBottonOriginY() {
    return VXBoardPlacement::bottomOriginY();
}

void VXPluginBoardView::setHidden(bool hidden) {
    setFrame(VXBoardPlacement::frame(frame(), hidden));
    ui::View::setHidden(hidden);
}
