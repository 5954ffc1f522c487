#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

struct KQSkipCommentModel;
struct KQSkipMentionsModel;
namespace ui {
class Button;
class Label;
}  // namespace ui

// The top of a comment or mention message's row (last top-level object of the nib kNibName):
// the author's portrait, name and time, and on comments others made a reply control. A view
// holds a comment (setModel) or a mention (setModel2). The portrait opens the author's home
// page; the reply control the reply screen for the comment. Outlets carry their names as
// accessibility labels. Main thread only.
class KQCommentHeaderView : public ui::View {
  public:
    static constexpr const char* kNibName = "KQCommentHeaderView";
    static constexpr const char* kReplyTitle = "回复";

    using ui::View::View;
    std::string className() const override { return "KQCommentHeaderView"; }
    // Registers the nib (repeating is harmless).
    static void registerNib();

    [[nodiscard]] const std::shared_ptr<KQSkipCommentModel>& model() const { return model_; }
    [[nodiscard]] const std::shared_ptr<KQSkipMentionsModel>& model2() const { return model2_; }
    void setModel(std::shared_ptr<KQSkipCommentModel> model);
    void setModel2(std::shared_ptr<KQSkipMentionsModel> model);

    void replyBtnClick();
    void iconBtnClick();

    std::weak_ptr<ui::Button> icon;
    std::weak_ptr<ui::Label> name;
    std::weak_ptr<ui::Label> time;
    std::weak_ptr<ui::View> replyView;

  private:
    void show(const std::string& headPath, const std::string& userName, const std::string& createDateTime,
              bool replies);

    std::shared_ptr<KQSkipCommentModel> model_;
    std::shared_ptr<KQSkipMentionsModel> model2_;
};
