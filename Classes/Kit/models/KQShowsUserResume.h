#pragma once

#include <memory>
#include <string>

struct KQReceiveResumeModel;

// A resume loaded by its owner's user id (a seeker previews the own one), or handed over whole
// (a company's popular talents). Openers make it by name (the storyboard kStoryboard, named
// after the screen) and reach it through this interface.
class KQShowsUserResume {
  public:
    static constexpr const char* kStoryboard = "KQResumeDetailsController";

    virtual ~KQShowsUserResume() = default;
    virtual void setToUserId(const std::string& toUserId) = 0;
    virtual void setModel(std::shared_ptr<KQReceiveResumeModel> model) = 0;
};
