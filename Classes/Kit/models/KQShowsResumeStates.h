#pragma once

// The job seeker's resume states: who viewed the resume, the interviews, all states. Openers
// make it by name (scene kScene of the storyboard kStoryboard), choose the list shown first and
// push it; they reach it through this interface.
class KQShowsResumeStates {
  public:
    static constexpr const char* kStoryboard = "ResumeState";
    static constexpr const char* kScene = "KQResumeStateViewController";
    // The lists, by the index setInitViewIndex takes.
    static constexpr int kBeViewed = 0;
    static constexpr int kInterviews = 1;
    static constexpr int kAllStates = 2;

    virtual ~KQShowsResumeStates() = default;
    // Set before the push.
    virtual void setInitViewIndex(int initViewIndex) = 0;
};
