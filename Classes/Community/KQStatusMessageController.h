#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewController.h"

struct KQMessageCount;
namespace ui {
class ImageView;
}

// "消息", the community's message centre (scene kScene of the storyboard kStoryboard): rows that
// lead to the mention, comment and like messages, the blocked users and the collected statuses.
// Once per opening it asks what is new since the feed's last visit: each of the first three rows
// shows a red dot while its count is not zero, and the feed's count goes to the unread keeper. A
// refusal or a failure changes nothing. A tapped row shows its plain arrow from then on; coming
// back from a list asks nothing again. Main thread only.
class KQStatusMessageController : public ui::TableViewController {
  public:
    static constexpr const char* kStoryboard = "StatusMessage";
    static constexpr const char* kScene = "KQStatusMessageController";
    static constexpr const char* kTitle = "消息";
    static constexpr const char* kPageName = "动态消息页";
    static constexpr const char* kNewImage = "redDot";
    static constexpr const char* kPlainImage = "accessory_jt";
    static constexpr double kRowHeight = 50;
    // The rows, in their order.
    enum Row { MentionRow = 0, CommentRow = 1, LikeRow = 2, ShieldRow = 3, CollectedRow = 4 };
    // Registers the scene, the scenes its rows lead to and their segues.
    static void registerScene();

    KQStatusMessageController();
    std::string className() const override { return "KQStatusMessageController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;

    void setupUnreadCount();
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    [[nodiscard]] int64_t mentionNum() const { return mentionNum_; }
    [[nodiscard]] int64_t pinglunNum() const { return pinglunNum_; }
    [[nodiscard]] int64_t zanNum() const { return zanNum_; }

    std::weak_ptr<ui::ImageView> accessory_mention;
    std::weak_ptr<ui::ImageView> accessory_pinglun;
    std::weak_ptr<ui::ImageView> accessory_zan;

  private:
    void showCounts(const KQMessageCount& counts);

    int64_t mentionNum_ = 0;
    int64_t pinglunNum_ = 0;
    int64_t zanNum_ = 0;
};
