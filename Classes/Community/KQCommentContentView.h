#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

struct KQSkipCommentModel;
struct KQSkipMentionsModel;
namespace ui {
class Button;
class Label;
class ViewController;
}  // namespace ui

// The status a comment or mention message concerns (last top-level object of the nib
// kNibName): its author's portrait and name and its text, on a grey block. A view holds a
// comment (setModel) or a mention (setModel2); the portrait opens the status author's home
// page. Main thread only.
class KQCommentContentView : public ui::View {
  public:
    static constexpr const char* kNibName = "KQCommentContentView";

    using ui::View::View;
    std::string className() const override { return "KQCommentContentView"; }
    // Registers the nib (repeating is harmless).
    static void registerNib();

    [[nodiscard]] const std::shared_ptr<KQSkipCommentModel>& model() const { return model_; }
    [[nodiscard]] const std::shared_ptr<KQSkipMentionsModel>& model2() const { return model2_; }
    void setModel(std::shared_ptr<KQSkipCommentModel> model);
    void setModel2(std::shared_ptr<KQSkipMentionsModel> model);

    void iconBtnClick();

    // Pushes the personal home page of userId on the navigation controller of the screen that
    // shows view; nothing without one. The message rows' portraits all open pages this way.
    static void pushHomePage(const ui::View& view, const std::string& userId);

    std::weak_ptr<ui::Button> icon;
    std::weak_ptr<ui::Label> name;
    std::weak_ptr<ui::Label> content;

  private:
    void show(const std::string& headPath, const std::string& userName, const std::string& text);

    std::shared_ptr<KQSkipCommentModel> model_;
    std::shared_ptr<KQSkipMentionsModel> model2_;
};
