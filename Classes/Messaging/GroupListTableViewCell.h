/*
 * Declares a table row that is built by a factory and refilled for each group it shows, with its
 * subviews reached through accessors that can return null.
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

struct GroupModel;

// A row of the user's groups: round portrait, name, introduction and "members/capacity".
class GroupListTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "GroupListTableViewCell";
    // Both the list's row height and the vertical centring of the portrait come from this value.
    static constexpr double kHeight = 60;

    // Makes a cell without subviews, on which show changes nothing; use make for a working row.
    explicit GroupListTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<GroupListTableViewCell> make(std::string reuseIdentifier = kReuseIdentifier);
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "GroupListTableViewCell"; }

    // Every field of the row, as a binding sets it.
    void show(const GroupModel& group);

    [[nodiscard]] std::shared_ptr<ui::ImageView> imgView() const { return imgView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> nameLab() const { return nameLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> introLab() const { return introLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> memberCountLab() const { return memberCountLab_.lock(); }

  private:
    // Weak, so these do not keep the subviews alive; the cell's content view has to hold them.
    std::weak_ptr<ui::ImageView> imgView_;
    std::weak_ptr<ui::Label> nameLab_;
    std::weak_ptr<ui::Label> introLab_;
    std::weak_ptr<ui::Label> memberCountLab_;
};
