/*
 * Shows a conversation's members as a grid of portraits that can be tapped, or put into a delete
 * mode by a long press. The grid is its own data source and delegate: what it shows follows from
 * users_ and its flags, and setting either redraws nothing until reloadData runs. Items are
 * reused, so filling one sets everything anew for the row it now shows. Touches on members arrive
 * through gestures and the delete badge, taps on the trailing items through selection. What
 * concerns the owner goes on to settingTableViewHeaderDelegate, which is held weakly and may be
 * absent.
 */
#include "im/kit/core/VXConversationSettingTableViewHeader.h"

#include "im/client/VXIMClient.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/Screen.h"

namespace {

// A tap ends only a touch that the long press did not take: once held long enough the touch
// belongs to the long press alone.
struct TapUnlessLongPressed : ui::GestureRecognizerDelegate {
    // Weak, so the gate does not keep the recognizer alive; once that is gone, the tap is let
    // through.
    std::weak_ptr<ui::LongPressGestureRecognizer> longPress;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override {
        auto press = longPress.lock();
        // Both states count: the press may still be under way, or may already have been recognized
        // for this touch.
        return !(press && (press->isActive() || press->hasRecognized()));
    }
};

}  // namespace

// ---------------------------------------------------------------- item

VXConversationSettingTableViewHeaderItem::VXConversationSettingTableViewHeaderItem(ui::Rect frame)
    : ui::CollectionViewCell(frame) {
    // The container fills the content view and follows its size.
    auto container = std::make_shared<ui::ConstrainedView>(contentView()->bounds());
    container->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    contentView()->addSubview(container);

    // The placeholder set here is only the first picture; the grid replaces it each time it fills
    // the item.
    ivAva = std::make_shared<ui::ImageView>();
    ivAva->setClipsToBounds(true);
    ivAva->layer().cornerRadius = 6;
    ivAva->setBackgroundColor(ui::Color::lightGray());
    ivAva->setImage(VXKitUtility::imageNamed("default_portrait_msg", kVexaroResourceBundle));
    container->addSubview(ivAva);

    titleLabel = std::make_shared<ui::Label>();
    titleLabel->setTextColor(ui::Color::darkGray());
    titleLabel->setFont(ui::Font::systemFont(12));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    container->addSubview(titleLabel);

    // The badge is added last so that it lies over the portrait. It starts hidden and is shown
    // only while the grid is in delete mode.
    btnImg = std::make_shared<ui::Button>();
    btnImg->setImage(VXKitUtility::imageNamed("delete_member_tip", kVexaroResourceBundle));
    btnImg->setHidden(true);
    btnImg->addTarget(this, ui::ControlEventTouchUpInside, [this](ui::Control&) { deleteItem(); });
    container->addSubview(btnImg);

    // The portrait across the top, 56 high, the title 5 below it; the badge at the top left.
    const ui::LayoutViews views{{"ivAva", ivAva}, {"titleLabel", titleLabel}, {"btnImg", btnImg}};
    // The heights add up to 56 + 5 + 15 = 76, the height in kItemSize, and with its width of 56
    // the portrait is square. Changing one of these numbers means changing kItemSize too.
    for (const char* format : {"H:|[ivAva]|", "H:|[titleLabel]|", "V:|[ivAva(56)]-5-[titleLabel(15)]",
                               "H:|[btnImg(20)]", "V:|[btnImg(20)]"})
        container->constraints.addFormat(format, views);
    container->constraints.layout(*container);
}

void VXConversationSettingTableViewHeaderItem::deleteItem() {
    // The grid clears the delegate on its add and delete items, so for them this does nothing.
    if (auto d = delegate.lock()) d->deleteTipButtonClicked(*this);
}

// ---------------------------------------------------------------- grid

std::shared_ptr<VXConversationSettingTableViewHeader> VXConversationSettingTableViewHeader::make() {
    // The grid can point to itself only once a shared pointer owns it, which is too late for the
    // constructor to do. The pointers are weak, since a grid owning itself would never be freed.
    auto header = std::make_shared<VXConversationSettingTableViewHeader>();
    header->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(header));
    header->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(header));
    return header;
}

namespace {

// An example: on a width of 320 the insets leave 300, which five items fill exactly (5 * 56 + 4 *
// 5). Two lines then need a height of 10 + 76 + 5 + 76 + 10 = 177.
std::shared_ptr<ui::CollectionViewFlowLayout> gridLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->scrollDirection = ui::CollectionViewScrollDirection::Vertical;
    layout->itemSize = VXConversationSettingTableViewHeader::kItemSize;
    layout->sectionInset = ui::EdgeInsets{10, 10, 10, 10};
    layout->minimumInteritemSpacing = 5;
    layout->minimumLineSpacing = 5;
    return layout;
}

}  // namespace

// The height of 120 is only a start; the grid does not scroll, so its owner has to make it as high
// as its content. The item class must be registered before the first dequeue asks for it.
VXConversationSettingTableViewHeader::VXConversationSettingTableViewHeader()
    : ui::CollectionView(ui::Rect::make(0, 0, ui::Screen::main().bounds().size.width, 120), gridLayout()) {
    setScrollEnabled(false);
    registerClass<VXConversationSettingTableViewHeaderItem>(kItemIdentifier);
}

// With three members, deleting allowed gives 5 items: row 3 adds and row 4 deletes. Inviting alone
// gives 4, neither gives 3. Allowing deletion brings both trailing items, whatever the invite flag
// says. The cell method relies on this order.
int VXConversationSettingTableViewHeader::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    const int members = int(users_.size());
    if (isAllowedDeleteMember) return members + 2;
    if (isAllowedInviteMember) return members + 1;
    return members;
}

std::shared_ptr<ui::CollectionViewCell> VXConversationSettingTableViewHeader::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto item = std::static_pointer_cast<VXConversationSettingTableViewHeaderItem>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kItemIdentifier, indexPath));
    // Gestures are given once per item; what the item shows decides which of them act.
    if (!item->longPress) {
        // The grid holds its items and they hold these closures, so a strong pointer here would
        // keep the grid alive for good.
        std::weak_ptr<VXConversationSettingTableViewHeader> weakSelf =
            std::static_pointer_cast<VXConversationSettingTableViewHeader>(shared_from_this());
        item->longPress = std::make_shared<ui::LongPressGestureRecognizer>([weakSelf](ui::GestureRecognizer& g) {
            if (auto self = weakSelf.lock()) self->showDeleteTipFor(g);
        });
        item->longPress->minimumPressDuration = VXConversationSettingTableViewHeaderItem::kLongPressDuration;
        item->tap = std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& g) {
            if (auto self = weakSelf.lock()) self->hidesDeleteTip(g);
        });
        auto gate = std::make_shared<TapUnlessLongPressed>();
        gate->longPress = item->longPress;
        // The item's own reference keeps the gate alive, however the recognizer holds its
        // delegate.
        item->tapGate = gate;
        item->tap->setDelegate(gate);
        item->addGestureRecognizer(item->longPress);
        item->addGestureRecognizer(item->tap);
    }
    const size_t row = size_t(indexPath.row);
    // A reused item still carries the picture of the row it showed before.
    item->ivAva->setImage(nullptr);
    if (row < users_.size()) {
        const auto& user = users_[row];
        ui::ImageLoader::shared().setImageWithURL(
            *item->ivAva, user->portraitUri().value_or(""), ui::ImageBox(kItemSize.width, kItemSize.width),
            VXKitUtility::imageNamed("default_portrait_msg", kVexaroResourceBundle));
        item->titleLabel->setText(user->name());
        // Kept on the item so that a tap can report the member without looking up its row.
        item->userId = user->userId().value_or("");
        item->btnImg->setHidden(!showDeleteTip);
        item->delegate = std::static_pointer_cast<VXConversationSettingTableViewHeader>(shared_from_this());
        item->longPress->setEnabled(true);
        item->tap->setEnabled(true);
    } else {
        const bool addItem = row == users_.size();
        // A load begun for the member this item showed earlier could otherwise finish later and
        // cover the icon.
        ui::ImageLoader::shared().cancelImageLoads(*item->ivAva);
        item->ivAva->setImage(
            VXKitUtility::imageNamed(addItem ? "add_members" : "delete_members", kVexaroResourceBundle));
        item->titleLabel->setText("");
        item->userId.clear();
        item->btnImg->setHidden(true);
        item->delegate.reset();
        // A long press on the delete item enters delete mode just as one on a member does. The tap
        // is off for both trailing items, so that their touches end in selection instead.
        item->longPress->setEnabled(!addItem);
        item->tap->setEnabled(false);
    }
    return item;
}

void VXConversationSettingTableViewHeader::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                                  const ui::IndexPath& indexPath) {
    // The receiver tells the two items apart by row: with two members, row 2 is add and row 3 is
    // delete.
    if (auto d = settingTableViewHeaderDelegate.lock()) d->settingTableViewHeader(*this, indexPath, users_);
}

std::optional<ui::Size> VXConversationSettingTableViewHeader::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ui::IndexPath&) {
    return kItemSize;
}

void VXConversationSettingTableViewHeader::showDeleteTipFor(ui::GestureRecognizer& gesture) {
    // One long press passes through several states; acting on the first alone reloads the grid
    // once per press.
    if (gesture.state() != ui::GestureState::Began) return;
    // Members carry the gesture even when deleting is not allowed, so the permission is checked
    // here.
    if (!isAllowedDeleteMember) return;
    showDeleteTip = true;
    reloadData();
}

void VXConversationSettingTableViewHeader::hidesDeleteTip(ui::GestureRecognizer& gesture) {
    // In delete mode a tap only leaves the mode; no member is reported for it.
    if (showDeleteTip) {
        showDeleteTip = false;
        reloadData();
        return;
    }
    auto item = std::dynamic_pointer_cast<VXConversationSettingTableViewHeaderItem>(gesture.view());
    if (!item) return;
    if (auto d = settingTableViewHeaderDelegate.lock()) d->didTipHeaderClicked(item->userId);
}

void VXConversationSettingTableViewHeader::deleteTipButtonClicked(VXConversationSettingTableViewHeaderItem& item) {
    // The row is looked up at the moment of the tap, because earlier removals shift the members
    // behind them. An item no longer in the grid, or one past the members, is ignored.
    const auto indexPath = indexPathForCell(&item);
    if (!indexPath || indexPath->row < 0 || size_t(indexPath->row) >= users_.size()) return;
    const auto& user = users_[size_t(indexPath->row)];
    auto me = VXIMClient::sharedVXIMClient().currentUserInfo();
    // Users cannot remove themselves. When the current user or their id is not known, this check
    // is passed over.
    if (me && me->userId() && user->userId() == me->userId()) {
        ui::AlertView::make("", VXKitLocalizedString("CanNotRemoveSelf"), {}, VXKitLocalizedString("OK"))->show();
        return;
    }
    // The member leaves users_ first, so that the item count the grid asks for already matches the
    // deletion.
    users_.erase(users_.begin() + indexPath->row);
    deleteItemsAtIndexPaths({*indexPath});
    if (auto d = settingTableViewHeaderDelegate.lock()) {
        d->deleteTipButtonClicked(*indexPath);
        // The owner may have changed the members or the flags during its call, so everything is
        // drawn again.
        reloadData();
    }
}
