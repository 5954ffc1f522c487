#pragma once

#include <memory>

struct KQReceiveResumeModel;

// A screen that shows one resume handed to it (the resume as a company sees it). Screens below
// its subsystem make it by name and reach it through this interface.
class KQShowsResume {
  public:
    virtual ~KQShowsResume() = default;
    virtual void setModel(std::shared_ptr<KQReceiveResumeModel> model) = 0;
    // The viewer is a job seeker.
    virtual void setIsPersonal(bool isPersonal) = 0;
    // The viewer is a company.
    virtual void setIsFromeSearchResume(bool isFromeSearchResume) = 0;
};
