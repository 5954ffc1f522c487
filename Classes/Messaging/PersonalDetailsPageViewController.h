#pragma once

#include <optional>
#include <string>

#include "Classes/Messaging/AttentionAndReportModel.h"
#include "platform/ui/ViewController.h"

// A chat user's details page: name, signature, region and level, the home-page row, and the
// delete button or the toolbar that follows, reports and chats. A scene of the storyboard
// "KQChat"; its content comes with the app's personal details screens, until then it is an
// empty screen.
class PersonalDetailsPageViewController : public ui::ViewController {
  public:
    std::string className() const override { return "PersonalDetailsPageViewController"; }

    // The user shown.
    std::optional<std::string> clientUserId;
    // The toolbar is not offered (the opener shows the delete button instead).
    bool isHiddenToolBar = false;
    // Whom the toolbar follows, reports and chats with; the opener fills it.
    AttentionAndReportModel& model() { return model_; }

  private:
    AttentionAndReportModel model_;
};
