#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
class TableView;
}  // namespace ui

// A row of the chat-room category list and of a category's room list: a round picture, name,
// info, and the popular mark beside the name.
class ChatroomListTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "ChatroomListTableViewCell";
    static constexpr double kHeight = 60;

    explicit ChatroomListTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<ChatroomListTableViewCell> make(std::string reuseIdentifier = kReuseIdentifier);
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "ChatroomListTableViewCell"; }

    // Every field of the row at once, whatever the cell showed before.
    void bind(const std::string& picture, const std::string& name, const std::string& info, bool popular);

    [[nodiscard]] std::shared_ptr<ui::ImageView> imgView() const { return imgView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> nameLab() const { return nameLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> infoLab() const { return infoLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> smallImageView() const { return smallImageView_.lock(); }

  private:
    std::weak_ptr<ui::ImageView> imgView_;
    std::weak_ptr<ui::Label> nameLab_;
    std::weak_ptr<ui::Label> infoLab_;
    std::weak_ptr<ui::ImageView> smallImageView_;
};
