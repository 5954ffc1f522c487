#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

struct KQPositionCommentInfoModel;
class PlaceholderTextView;

namespace ui {
class Button;
}

// The comment composer of a position (the nib "KQPositionCommentView"): a dimmed area over the
// tab and, in its lowest kWritingAreaHeight points, the writing area with the text and the send
// button. The position tab keeps it hidden below its visible part and moves it up with the
// keyboard. Sending checks the text (not empty, at most kMaxUnits UTF-16 units), posts it and
// hands the stored comment to commentSuccessBlock; a refused or failed send keeps the text.
// Tapping the dimmed area closes the keyboard and keeps the text. Main thread only.
class KQPositionCommentView : public ui::View {
  public:
    static constexpr const char* kNibName = "KQPositionCommentView";
    static constexpr double kWritingAreaHeight = 197;
    static constexpr size_t kMaxUnits = 140;
    static constexpr const char* kEmptyText = "请先输入评论!";
    static constexpr const char* kTooLongText = "您的评论过长,请控制在140字以内!";

    explicit KQPositionCommentView(ui::Rect frame = {});
    // Registers the nib (repeating is harmless).
    static void registerNib();
    // Loads the nib's view, outlets in place.
    static std::shared_ptr<KQPositionCommentView> make();
    std::string className() const override { return "KQPositionCommentView"; }

    std::optional<std::string> positionId;
    std::function<void(std::shared_ptr<KQPositionCommentInfoModel>)> commentSuccessBlock;

    // The nib's actions.
    void sendComment(ui::Button& sender);
    void dismissCommentView(ui::Button& sender);

    [[nodiscard]] std::shared_ptr<PlaceholderTextView> textView() const { return textView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> sendCommentBtn() const { return sendCommentBtn_.lock(); }
    // The dimmed area above the writing area; a tap sends dismissCommentView:.
    [[nodiscard]] std::shared_ptr<ui::Button> dismissBtn() const { return dismissBtn_.lock(); }

    void layoutSubviews() override;

  private:
    void build();

    std::weak_ptr<PlaceholderTextView> textView_;
    std::weak_ptr<ui::Button> sendCommentBtn_;
    std::weak_ptr<ui::Button> dismissBtn_;
    std::weak_ptr<ui::View> writingArea_;
};
