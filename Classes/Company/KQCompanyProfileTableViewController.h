#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Foundation/KQPersonalCentre.h"

// The company's personal centre, "企业中心", the "me" tab root (initial scene of the storyboard
// "KQCompanyProfileTableViewController"). Open to visitors, who see a login button instead of
// the profile header.
//
// The header, the member information, the counts and the service rows are the personal
// centre's (KQPersonalCentre), with the logo as the portrait.
//
// The scene's sections and rows:
//   0: resume management (applyMessage) | the three counters (pending, interviews, all)
//   1: company information | position management and the position refresh | contact details
//      (segue kContactSegue) | qualification authentication (segue kAuthenSegue) | interview
//      management and applicant management (segues of KQShowsCandidateManagement's scenes)
//   2: lottery | help | feedback | customer service | share the app | about
// The counters, the two halves of the position row and the header's parts are controls of
// their own (outlet names as accessibility labels).
class KQCompanyProfileTableViewController : public KQPersonalCentre {
  public:
    static constexpr const char* kStoryboard = "KQCompanyProfileTableViewController";
    static constexpr const char* kTitle = "企业中心";
    static constexpr const char* kPageName = "企业中心页";
    static constexpr const char* kContactSegue = "KQContactController";
    static constexpr const char* kAuthenSegue = "KQCompanyAuthenController";

    enum Section { kResumeSection = 0, kCompanySection = 1 };

    // Makes this screen the initial scene of its storyboard, with the segues of its rows.
    static void registerStoryboard();

    KQCompanyProfileTableViewController();
    std::string className() const override { return "KQCompanyProfileTableViewController"; }
    std::optional<std::string> pageName() const override;
    void viewDidLoad() override;

    void updateResumeProportionWithModel(const KQResumeProportionModel& model) override;

    // --- Actions of the company's own rows.
    void changeSignature() override;
    void PendingClick();
    void interviewClick();
    void allResumesClick();
    void positionManagement();
    void refreshPosition();

    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The counts by outlet name: "applyMessage", "PendingN", "PendingD", "interviewN",
    // "interviewD", "allResumesN", "allResumesD", "positionManagementMsg".
    [[nodiscard]] std::shared_ptr<ui::Label> countLabel(const std::string& outlet) const override;

  protected:
    void buildSections() override;

  private:
    void pushResumeManagement(int index);

    std::shared_ptr<ui::Label> positionManagementMsg_;
};
