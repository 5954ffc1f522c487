#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Community/KQSkipCommentModel.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

class PlaceholderTextView;
namespace ui {
class Label;
}  // namespace ui

// Answering ("回复评论") a comment of the comment messages: a reply of at most 140 units,
// sent on "发送" and the screen popped once the service took it. Replies keep the posting
// interval of comments; a refusal or a failure keeps the typed reply.
class KQSkipCommentReplyController : public ui::ViewController, public ui::TextViewDelegate {
  public:
    static constexpr const char* kTitle = "回复评论";
    static constexpr const char* kPageName = "回复评论页";
    static constexpr const char* kPlaceholder = "输入回复的内容";
    static constexpr const char* kAction = "ReplyDynamic";
    static constexpr const char* kEmptyText = "请输入评论内容";
    static constexpr const char* kBusyText = "正在发送";
    static constexpr const char* kSentText = "回复成功";

    std::string className() const override { return "KQSkipCommentReplyController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void setModel(KQSkipCommentModel model) { model_ = std::move(model); }
    [[nodiscard]] const KQSkipCommentModel& model() const { return model_; }

    void send();

    void textViewDidChange(ui::TextView& view) override;

    std::weak_ptr<PlaceholderTextView> textView;
    std::weak_ptr<ui::Label> wordCount;

  private:
    KQSkipCommentModel model_;
};
