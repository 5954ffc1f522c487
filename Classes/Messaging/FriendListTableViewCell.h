/*
 * Declares the row with its fixed height, its reuse identifier and accessors that lock weak
 * pointers to its subviews.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
class TableView;
}  // namespace ui

// A row of the friends page: a service row or a friend, portrait round, name and info.
class FriendListTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "FriendListTableViewCell";
    // The factory centres the portrait by this height, so it must agree with the row height the
    // list reports, also 40.
    static constexpr double kHeight = 40;

    explicit FriendListTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<FriendListTableViewCell> make(std::string reuseIdentifier = kReuseIdentifier);
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "FriendListTableViewCell"; }

    // Null when the cell was constructed directly instead of through make(), or once the view is
    // gone.
    [[nodiscard]] std::shared_ptr<ui::ImageView> imgView() const { return imgView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> nameLab() const { return nameLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> infoLab() const { return infoLab_.lock(); }

  private:
    std::weak_ptr<ui::ImageView> imgView_;
    std::weak_ptr<ui::Label> nameLab_;
    std::weak_ptr<ui::Label> infoLab_;
};
