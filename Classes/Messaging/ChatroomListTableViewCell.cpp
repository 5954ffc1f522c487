/*
 * Builds a room row's subviews once, in make, and refills them in bind each time the row shows
 * another room. The content view owns the subviews and the cell keeps only weak pointers to them,
 * so bind checks each one before using it.
 */
#include "Classes/Messaging/ChatroomListTableViewCell.h"

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kRoomRowPicture = 44;
constexpr double kRoomRowInset = 10;
// The text starts one inset right of the picture: 10 + 44 + 10 = 64.
constexpr double kRoomRowTextLeft = kRoomRowInset * 2 + kRoomRowPicture;
constexpr double kRoomRowMark = 16;

}  // namespace

// The constructor adds no subviews; a cell built without make has null accessors, and bind then
// changes nothing.
ChatroomListTableViewCell::ChatroomListTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<ChatroomListTableViewCell> ChatroomListTableViewCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<ChatroomListTableViewCell>(std::move(reuseIdentifier));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto& content = *cell->contentView();
    auto picture = std::make_shared<ui::ImageView>();
    picture->setAccessibilityLabel("imgView");
    picture->setFrame(
        ui::Rect::make(kRoomRowInset, (kHeight - kRoomRowPicture) / 2, kRoomRowPicture, kRoomRowPicture));
    picture->layer().cornerRadius = kRoomRowPicture / 2;
    picture->setClipsToBounds(true);
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    content.addSubview(picture);
    cell->imgView_ = picture;
    cell->nameLab_ = KQFormControls::label(content, "nameLab", ui::Rect::make(kRoomRowTextLeft, 9, 150, 22),
                                           15, ui::Color::black());
    auto mark = std::make_shared<ui::ImageView>();
    mark->setAccessibilityLabel("smallImageView");
    // The name runs from 64 to 214 (150 wide), so the mark at 218 stands 4 clear of it.
    mark->setFrame(ui::Rect::make(kRoomRowTextLeft + 154, 12, kRoomRowMark, kRoomRowMark));
    mark->setImage(ui::Image::named("chat_popular"));
    mark->setHidden(true);
    content.addSubview(mark);
    cell->smallImageView_ = mark;
    cell->infoLab_ = KQFormControls::label(content, "infoLab", ui::Rect::make(kRoomRowTextLeft, 32, 240, 20),
                                           13, ui::Color::rgb255(130, 130, 130));
    return cell;
}

void ChatroomListTableViewCell::registerWithTable(ui::TableView& table) {
    // The table builds its cells through make, so that a dequeued cell already has its subviews.
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}

void ChatroomListTableViewCell::bind(const std::string& picture, const std::string& name,
                                     const std::string& info, bool popular) {
    if (auto image = imgView()) {
        // Cleared first, so that a reused cell does not show the previous room's picture while the
        // new one is loading.
        image->setImage(nullptr);
        KQLoadeRemoteImage::kq_setImageWithURLString(*image, picture, ui::ImageBox(image->frame().size));
    }
    if (auto label = nameLab()) label->setText(name);
    if (auto label = infoLab()) label->setText(info);
    if (auto mark = smallImageView()) mark->setHidden(!popular);
}
