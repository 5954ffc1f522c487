#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/ViewController.h"

class PlaceholderTextView;
namespace ui {
class Button;
}  // namespace ui

// The feedback form (scene "KQAdviseController" of both personal-centre storyboards): a
// suggestion of at most 300 UTF-16 units and the user's contact data, sent without line
// breaks. Only an accepted answer thanks the user and pops the form; a refusal shows the
// backend's message and a failure the no-network notice, and the texts stay for another try.
// A tap while the feedback is on its way sends nothing; once thanked, the send button stays
// closed until the form pops. Open to visitors.
class KQAdviseController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kScene = "KQAdviseController";
    static constexpr size_t kMaxAdviseLength = 300;
    static constexpr const char* kThanksText = "提交成功，感谢您的宝贵意见";
    // How long the thanks stay before the form pops.
    static constexpr double kThanksDuration = 1.5;
    // Makes the scene known in both personal-centre storyboards (repeating is harmless).
    static void registerScenes();

    std::string className() const override { return "KQAdviseController"; }
    std::optional<std::string> pageName() const override;

    void viewDidLoad() override;

    void commit();
    void finishInput();

    [[nodiscard]] std::shared_ptr<PlaceholderTextView> advise() const { return advise_.lock(); }
    [[nodiscard]] std::shared_ptr<PlaceholderTextView> contact() const { return contact_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> commitButton() const { return commitButton_.lock(); }

  private:
    void thank();

    std::weak_ptr<PlaceholderTextView> advise_;
    std::weak_ptr<PlaceholderTextView> contact_;
    std::weak_ptr<ui::Button> commitButton_;
};
