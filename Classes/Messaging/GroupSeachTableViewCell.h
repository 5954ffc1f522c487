#pragma once

#include <memory>
#include <string>

#include "Classes/Messaging/UserSeachTableViewCell.h"

namespace ui {
class Label;
class TableView;
}  // namespace ui

// A group found by the group search: the found row whose button asks to join the group `ID`,
// pushing the join request form on the navigation controller of the screen showing the row.
class GroupSeachTableViewCell : public UserSeachTableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "GroupSeachTableViewCell";

    explicit GroupSeachTableViewCell(std::string reuseIdentifier = kReuseIdentifier)
        : UserSeachTableViewCell(std::move(reuseIdentifier)) {}
    static std::shared_ptr<GroupSeachTableViewCell> make(std::string reuseIdentifier = kReuseIdentifier);
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "GroupSeachTableViewCell"; }

    void ApplyToJoin() override;

  protected:
    [[nodiscard]] KQLoadeRemoteImage::PictureOf portraitOf() const override {
        return KQLoadeRemoteImage::PictureOf::Group;
    }
};

// The row after the found groups: whether there are more to see at once ("查看全部") or not.
class SeachResultFootCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "SeachResultFootCell";
    static constexpr double kHeight = 30;

    explicit SeachResultFootCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<SeachResultFootCell> make(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "SeachResultFootCell"; }

    [[nodiscard]] std::shared_ptr<ui::Label> TextLab() const { return textLab_.lock(); }

  private:
    std::weak_ptr<ui::Label> textLab_;
};
