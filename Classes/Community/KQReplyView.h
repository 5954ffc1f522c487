#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/View.h"

class PlaceholderTextView;
struct KQStatusModel;
namespace base {
struct Notification;
}
namespace ui {
class Button;
}

// The bar for commenting on a status or answering one of its comments (last top-level object
// of the nib kNibName): a text field with its placeholder and a send button. Its view tag is
// the status's row in its list. Sending puts the new comment first on the status and hands
// the status and the row to its myBlock.
class KQReplyView : public ui::View {
  public:
    static constexpr const char* kNibName = "KQReplyView";
    static constexpr double kHeight = 40;
    static constexpr const char* kCommentPlaceholder = "评论";
    static constexpr const char* kReplyPlaceholder = "回复";
    static constexpr const char* kCommentAction = "ReviewDynamic";
    static constexpr const char* kReplyAction = "ReplyDynamic";
    static constexpr const char* kEmptyText = "请输入评论内容";
    static constexpr const char* kSendingText = "正在发送";
    // The comments a status shows under it in a list.
    static constexpr size_t kShownComments = 5;
    // The navigation and status bars above the screens that hold the bar.
    static constexpr double kTopBarsHeight = 64;

    using ui::View::View;
    std::string className() const override { return "KQReplyView"; }
    // Registers the nib (repeating is harmless).
    static void registerNib();
    // A bar of the nib added to host, resting just below its bottom edge (and staying there as
    // the host is laid out) until the keyboard lifts it.
    static std::shared_ptr<KQReplyView> addResting(ui::View& host);

    // The placeholder for a comment on status (commentRow KQStatusModel::kCommentOnStatus) or
    // a reply to its comment commentRow: "回复" and the commenter's name, the comment's text
    // from its second character up to its first "("; just "回复" when that cannot be read.
    [[nodiscard]] static std::string placeholderFor(const KQStatusModel& status, int64_t commentRow);

    [[nodiscard]] const std::shared_ptr<KQStatusModel>& model() const { return model_; }
    void setModel(std::shared_ptr<KQStatusModel> model) { model_ = std::move(model); }
    [[nodiscard]] int64_t rowNum() const { return rowNum_; }
    void setRowNum(int64_t rowNum) { rowNum_ = rowNum; }

    // Moves the bar with the keyboard the notification announces: its bottom edge on the
    // keyboard's top edge while the keyboard is up, back to where it rests (its host's bottom
    // edge; the host starts under the 64-point bars) when the keyboard goes. The window behind
    // the keyboard turns white.
    void followKeyboard(const ui::View& host, const base::Notification& notification);

    // Points the bar at the status (commentRow one of its comments, or
    // KQStatusModel::kCommentOnStatus) shown at row, with its placeholder, and raises the keyboard.
    void prepare(std::shared_ptr<KQStatusModel> status, int64_t row, int64_t commentRow);

    void sendBtnClick() { send(); }
    // Sends the text as a comment on the model (rowNum KQStatusModel::kCommentOnStatus) or a
    // reply to its comment rowNum; a visitor is sent to the login screen instead.
    void send();

    std::weak_ptr<PlaceholderTextView> textView;
    std::weak_ptr<ui::Button> sendBtn;

  private:
    std::shared_ptr<KQStatusModel> model_;
    int64_t rowNum_ = 0;
};
