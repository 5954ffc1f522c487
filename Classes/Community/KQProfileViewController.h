#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Foundation/KQPersonalCentre.h"

// The job seeker's personal centre, "个人中心", the "me" tab's root (initial scene of the
// storyboard "KQProfileViewController"). Open to visitors, who see a login button instead of the
// profile header; pushed onto a stack it keeps the tab bar.
//
// The header, the member information, the counts, the portrait and the service rows are the
// personal centre's (KQPersonalCentre). Its own rows:
//   0: resume state (applyMessage) | the three counters (beViewed, interview, allResumes), each
//      opening the resume-state lists at its own list
//   1: the resume, with the completeness (infoProportion, a tap shows showInfo) | its actions
//      edit, preview and refresh (controls editResume, resumePreview, refreshResume)
//   2: lottery | help | feedback | customer service | share the app | about
// The portrait, the preview and the refresh send a visitor to the login screen.
class KQProfileViewController : public KQPersonalCentre {
  public:
    static constexpr const char* kStoryboard = "KQProfileViewController";
    static constexpr const char* kTitle = "个人中心";
    static constexpr const char* kPageName = "个人中心页";
    static constexpr const char* kSettingsImage = "my_szcd";

    enum Section { kResumeStateSection = 0, kResumeSection = 1 };

    KQProfileViewController();
    std::string className() const override { return "KQProfileViewController"; }
    std::optional<std::string> pageName() const override;

    void viewDidLoad() override;

    // --- Actions of the seeker's own rows.
    void changeSignature() override;
    void editResume();
    void resumePreview();
    void refreshResume();
    void beViewedClick();
    void interviewClick();
    void allResumesClick();

    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  protected:
    void buildSections() override;

  private:
    void pushResumeStates(int index);
};
