#pragma once

// The company's interview management and applicant management: scenes of the company centre's
// storyboard, reached by the segues of its rows "面试管理" and "求职者管理". The centre names
// them here; the talent screens register themselves under these names.
struct KQShowsCandidateManagement {
    static constexpr const char* kStoryboard = "KQCompanyProfileTableViewController";
    static constexpr const char* kInterviewScene = "KQInterviewManageController";
    static constexpr const char* kApplicantScene = "KQApplicantManageController";
};
