#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/View.h"

class PlaceholderTextView;
struct KQStatusModel;
namespace ui {
class Button;
}

// The bar for commenting on a status or answering one of its comments (last top-level object
// of the nib kNibName): a text field with its placeholder and a send button. Its view tag is
// the status's row in its list. Sending comes with the feed screens; until then the send
// button says so in the log and sends nothing.
class KQReplyView : public ui::View {
  public:
    static constexpr const char* kNibName = "KQReplyView";
    static constexpr double kHeight = 40;
    static constexpr const char* kCommentPlaceholder = "评论";
    static constexpr const char* kReplyPlaceholder = "回复";

    using ui::View::View;
    std::string className() const override { return "KQReplyView"; }
    // Registers the nib (repeating is harmless).
    static void registerNib();

    // The placeholder for a comment on status (commentRow KQStatusModel::kCommentOnStatus) or
    // a reply to its comment commentRow: "回复" and the commenter's name, the comment's text
    // from its second character up to its first "("; just "回复" when that cannot be read.
    [[nodiscard]] static std::string placeholderFor(const KQStatusModel& status, int64_t commentRow);

    [[nodiscard]] const std::shared_ptr<KQStatusModel>& model() const { return model_; }
    void setModel(std::shared_ptr<KQStatusModel> model) { model_ = std::move(model); }
    [[nodiscard]] int64_t rowNum() const { return rowNum_; }
    void setRowNum(int64_t rowNum) { rowNum_ = rowNum; }

    void sendBtnClick();

    std::weak_ptr<PlaceholderTextView> textView;
    std::weak_ptr<ui::Button> sendBtn;

  private:
    std::shared_ptr<KQStatusModel> model_;
    int64_t rowNum_ = 0;
};
