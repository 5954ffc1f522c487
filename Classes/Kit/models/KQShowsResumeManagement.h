#pragma once

// The company's resume management: pending resumes, interviews, all resumes. Openers below its
// subsystem make it by name (scene kScene of the storyboard kStoryboard), choose the list shown
// first and push it; they reach it through this interface.
class KQShowsResumeManagement {
  public:
    static constexpr const char* kStoryboard = "ResumeManagement";
    static constexpr const char* kScene = "KQResumeManagementViewController";
    // The lists, by the index setInitViewIndex takes.
    static constexpr int kPending = 0;
    static constexpr int kInterviews = 1;
    static constexpr int kAllResumes = 2;

    virtual ~KQShowsResumeManagement() = default;
    // Set before the push.
    virtual void setInitViewIndex(int initViewIndex) = 0;
};
