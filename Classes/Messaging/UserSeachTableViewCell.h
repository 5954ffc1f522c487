#pragma once

#include <boost/describe/class.hpp>

#include <memory>
#include <string>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
}  // namespace ui

// A user found by the user search (a row of VexaroContacts/GetNoMyGoodFriend).
struct UserSeachEntry {
    std::string FriendId;
    std::string FriendName;
    std::string FriendHeadPath;
    std::string Signature;
};
BOOST_DESCRIBE_STRUCT(UserSeachEntry, (), (FriendId, FriendName, FriendHeadPath, Signature))

// A user the address-book matching found (a row of HomeContacts/SyncMobilePhoneNumbers): the
// number matched, the user for the add button and the one for the details page.
struct ContactsMatchEntry {
    std::string UserName;
    std::string Phone;
    std::string UserHeadPath;
    std::string UserId;
    std::string FriendId;
};
BOOST_DESCRIBE_STRUCT(ContactsMatchEntry, (), (UserName, Phone, UserHeadPath, UserId, FriendId))

// A found user's row: round portrait, name and a line of information, and the add button,
// which opens the friend request form for the row's user (`ID`) on the navigation controller
// of the screen that shows the cell. Shared by the user search and the address-book matching;
// the group search's row is one too, its button asking to join the group.
class UserSeachTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "UserSeachTableViewCell";
    static constexpr double kHeight = 60;

    explicit UserSeachTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<UserSeachTableViewCell> make(std::string reuseIdentifier = kReuseIdentifier);
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "UserSeachTableViewCell"; }

    // The user the add button asks as a friend; every binding sets it.
    std::string ID;
    virtual void ApplyToJoin();

    // Every field of the row, as a binding sets it.
    void show(const std::string& name, const std::string& info, const std::string& portraitUrl,
              const std::string& userId);

    [[nodiscard]] std::shared_ptr<ui::ImageView> imgView() const { return imgView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> nameLab() const { return nameLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> infoLab() const { return infoLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> addBtn() const { return addBtn_.lock(); }

  protected:
    // Whose picture the row shows: a user's, or the group search's group.
    [[nodiscard]] virtual KQLoadeRemoteImage::PictureOf portraitOf() const {
        return KQLoadeRemoteImage::PictureOf::Person;
    }
    // Lays out the row's views in a new cell of rowHeight, the button titled buttonTitle.
    static void layOut(UserSeachTableViewCell& cell, const std::string& buttonTitle,
                       double rowHeight = kHeight);

  private:
    std::weak_ptr<ui::ImageView> imgView_;
    std::weak_ptr<ui::Label> nameLab_;
    std::weak_ptr<ui::Label> infoLab_;
    std::weak_ptr<ui::Button> addBtn_;
};
