/*
 * Builds a member's tile in code and turns a press on its remove button into a confirmed removal.
 * The factory constructs the cell and then lays it out, show() binds a member to it, and the grid
 * sets the delegate and unhides the button. A press stores the bound id in confirming_ and opens
 * the alert, whose answer hands that stored id to the delegate.
 */
#include "Classes/Messaging/GroupMemberCollectionViewCell.h"

#include <utility>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kNameTop = 62;
constexpr double kNameHeight = 20;

}  // namespace

std::shared_ptr<GroupMemberCollectionViewCell> GroupMemberCollectionViewCell::make() {
    auto cell = std::make_shared<GroupMemberCollectionViewCell>();
    // build() calls shared_from_this(), which needs a shared_ptr that already owns the cell, so
    // this cannot move into the constructor.
    cell->build();
    return cell;
}

void GroupMemberCollectionViewCell::registerWithCollection(ui::CollectionView& collection) {
    collection.registerClass([](const std::string&) { return make(); }, kReuseIdentifier);
}

std::shared_ptr<ui::CollectionViewFlowLayout> GroupMemberCollectionViewCell::gridLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    // In a grid 375 wide, 355 remain between the insets: four tiles and three gaps take 295, a
    // fifth would need 370, so a row holds four.
    layout->itemSize = {kWidth, kHeight};
    layout->minimumInteritemSpacing = 5;
    layout->minimumLineSpacing = 5;
    layout->sectionInset = {10, 10, 10, 10};
    return layout;
}

void GroupMemberCollectionViewCell::build() {
    auto& content = *contentView();
    auto portrait = std::make_shared<ui::ImageView>();
    portrait->setAccessibilityLabel("imgView");
    // Centred with (70 - 50) / 2 = 10 on either side; it ends at 8 + 50 = 58, just above the name
    // at 62.
    portrait->setFrame(ui::Rect::make((kWidth - kPortrait) / 2, kPortraitTop, kPortrait, kPortrait));
    portrait->layer().cornerRadius = kPortrait / 2;
    portrait->setClipsToBounds(true);
    portrait->setContentMode(ui::ContentMode::ScaleAspectFill);
    portrait->setBackgroundColor(ui::Color::groupTableViewBackground());
    content.addSubview(portrait);
    imgView_ = portrait;
    nameLab_ = KQFormControls::label(content, "nameLab", ui::Rect::make(0, kNameTop, kWidth, kNameHeight), 13,
                                     ui::Color::black(), ui::TextAlignment::Center);

    auto remove = std::make_shared<ui::Button>();
    remove->setAccessibilityLabel("delBtn");
    remove->setFrame(ui::Rect::make(kWidth - kDeleteButton, 0, kDeleteButton, kDeleteButton));
    remove->setTitle("−");
    remove->setTitleColor(ui::Color::white());
    remove->titleLabel()->setFont(ui::Font::boldSystemFont(18));
    remove->setBackgroundColor(ui::Color::rgb255(232, 64, 60));
    remove->layer().cornerRadius = kDeleteButton / 2;
    remove->setClipsToBounds(true);
    remove->setHidden(true);
    // The handler holds the cell weakly, since the cell's own view tree holds the button and a
    // strong capture would keep both alive forever.
    std::weak_ptr<GroupMemberCollectionViewCell> weak =
        std::static_pointer_cast<GroupMemberCollectionViewCell>(shared_from_this());
    remove->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->delBtnClick();
    });
    content.addSubview(remove);
    delBtn_ = remove;
}

void GroupMemberCollectionViewCell::show(const std::string& memberId, const std::string& name,
                                         const std::string& headPath) {
    userId = memberId;
    if (auto portrait = imgView()) {
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*portrait, headPath,
                                                        ui::ImageBox(portrait->frame().size));
    }
    if (auto label = nameLab()) label->setText(name);
}

void GroupMemberCollectionViewCell::delBtnClick() {
    confirming_ = userId;
    auto self = std::dynamic_pointer_cast<ui::AlertViewDelegate>(
        std::static_pointer_cast<GroupMemberCollectionViewCell>(shared_from_this()));
    ui::AlertView::make("提示", kDeleteQuestion, self, "取消", {"确定"})->show();
}

void GroupMemberCollectionViewCell::clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    // Taking the id out clears it on "取消" as well, so a second answer finds an empty id and
    // removes nobody.
    const std::string member = std::exchange(confirming_, std::string());
    if (buttonIndex != 1 || member.empty()) return;
    if (auto grid = delegate.lock()) grid->deleteGroupMember(member);
}
