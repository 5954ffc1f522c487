#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class TableView;
}  // namespace ui

// The answer buttons under a friend or join request. The buttons' tags are the decision the
// contacts service reads: agree 1, reject 0.
class AgreeOrRejectTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "AgreeOrRejectTableViewCell";
    static constexpr double kHeight = 40;
    static constexpr int kAgreeTag = 1;
    static constexpr int kRejectTag = 0;

    explicit AgreeOrRejectTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<AgreeOrRejectTableViewCell> make(std::string reuseIdentifier = kReuseIdentifier);
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "AgreeOrRejectTableViewCell"; }

    [[nodiscard]] std::shared_ptr<ui::Button> agreeBtn() const { return agreeBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> rejectBtn() const { return rejectBtn_.lock(); }

    // The requester; the group of a join request (absent for a friend request).
    std::optional<std::string> ID;
    std::optional<std::string> groupID;

    // A button's touch: the request screen holding the cell answers the request.
    void operationNotification(ui::Button& sender);

  private:
    std::weak_ptr<ui::Button> agreeBtn_;
    std::weak_ptr<ui::Button> rejectBtn_;
};
