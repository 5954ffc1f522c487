#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AlertView.h"

// Asks the home service at launch whether this build is current. The answer's UpdateType
// chooses: 1 a passing notice, 2 an informational alert, 3 an optional update ("取消" / "更新"),
// 4 a forced update ("更新" only); anything else, a refused answer or no network: nothing.
// "更新" opens the update address outside the app (web addresses only) and closes the app a
// second later with a short shrinking fade. Main thread only.
class KQVersionsUpdateUtil : public ui::AlertViewDelegate,
                             public std::enable_shared_from_this<KQVersionsUpdateUtil> {
  public:
    static constexpr double kExitDelay = 1.0;
    static constexpr double kExitAnimationDuration = 0.3;

    static KQVersionsUpdateUtil& shareInstance();

    void checkVersionsUpdate();
    // The update address of the last answer (nullopt when the answer had none).
    [[nodiscard]] const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::optional<std::string> url) { url_ = std::move(url); }

    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    // Fades the key window into the middle of the screen, then ends the app (code 0).
    void exit();

    KQVersionsUpdateUtil() = default;
    KQVersionsUpdateUtil(const KQVersionsUpdateUtil&) = delete;
    KQVersionsUpdateUtil& operator=(const KQVersionsUpdateUtil&) = delete;

  private:
    void react(int updateType, const std::string& message);
    std::optional<std::string> url_;
};
