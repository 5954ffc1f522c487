#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/ViewController.h"

namespace base {
class Timer;
}
namespace ui {
class Button;
}

// The about page (scene "KQAboutController" of both personal-centre storyboards): the app's
// version, the service's web site (its host, opening the whole address) and phone (settings
// "web.siteAddress", "app.servicePhone").
// Five taps on the version within one second of the first switch the bug-report button on
// until the app ends. Open to visitors.
class KQAboutController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kScene = "KQAboutController";
    static constexpr const char* kSiteSetting = "web.siteAddress";
    static constexpr const char* kPhoneSetting = "app.servicePhone";
    static constexpr int kTapsToReport = 5;
    static constexpr double kTapWindow = 1.0;
    // Makes the scene known in both personal-centre storyboards (repeating is harmless).
    static void registerScenes();

    KQAboutController();
    ~KQAboutController() override;
    std::string className() const override { return "KQAboutController"; }
    std::optional<std::string> pageName() const override;

    void viewDidLoad() override;

    void urlClick();
    void phoneClick();
    void versionClick();
    void clearVersionClickCount();

    [[nodiscard]] std::shared_ptr<ui::Button> version() const { return version_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> url() const { return url_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> phone() const { return phone_.lock(); }
    [[nodiscard]] int versionClickCount() const { return versionClickCount_; }

  private:
    std::weak_ptr<ui::Button> version_;
    std::weak_ptr<ui::Button> url_;
    std::weak_ptr<ui::Button> phone_;
    int versionClickCount_ = 0;
    // The count's pending resets, one per tap; they go with the page.
    std::vector<std::shared_ptr<base::Timer>> resets_;
};
