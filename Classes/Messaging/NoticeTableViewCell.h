/*
 * A table cell that exposes its subviews so that whoever fills the row can set picture and texts.
 * It holds them weakly, as the content view they are added to owns them.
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

// Who asks, for what and with which message: the first row of a friend or join request. Its
// portrait is round.
class NoticeTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "NoticeTableViewCell";
    static constexpr double kHeight = 65;

    explicit NoticeTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    // Use this rather than the constructor: only here are the subviews added, and on a cell
    // constructed directly the four getters return null.
    static std::shared_ptr<NoticeTableViewCell> make(std::string reuseIdentifier = kReuseIdentifier);
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "NoticeTableViewCell"; }

    [[nodiscard]] std::shared_ptr<ui::ImageView> imgView() const { return imgView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> nameLab() const { return nameLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> actionLab() const { return actionLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> infoLab() const { return infoLab_.lock(); }

  private:
    // Locked on each read, so a getter gives null once its view is gone.
    std::weak_ptr<ui::ImageView> imgView_;
    std::weak_ptr<ui::Label> nameLab_;
    std::weak_ptr<ui::Label> actionLab_;
    std::weak_ptr<ui::Label> infoLab_;
};
