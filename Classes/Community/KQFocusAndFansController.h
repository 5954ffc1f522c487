#pragma once

#include <string>

#include "Classes/Kit/models/KQShowsFollowList.h"
#include "platform/ui/ViewController.h"

// A user's following or fans list (initial scene of the storyboard "KQFucusAndFans"): the
// opener names whose list it is, its title ("关注" or "粉丝") and the address of the action that
// lists it. Its content comes with the community screens; until then it is an empty screen.
class KQFocusAndFansController : public ui::ViewController, public KQShowsFollowList {
  public:
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQFocusAndFansController"; }
    void viewDidLoad() override;

    void setDynamicOwnerUserId(const std::string& userId) override { dynamicOwnerUserId_ = userId; }
    [[nodiscard]] const std::string& dynamicOwnerUserId() const { return dynamicOwnerUserId_; }
    void setTitleStr(const std::string& titleStr) override { titleStr_ = titleStr; }
    [[nodiscard]] const std::string& titleStr() const { return titleStr_; }
    void setUrlStr(const std::string& urlStr) override { urlStr_ = urlStr; }
    [[nodiscard]] const std::string& urlStr() const { return urlStr_; }

  private:
    std::string dynamicOwnerUserId_;
    std::string titleStr_;
    std::string urlStr_;
};
