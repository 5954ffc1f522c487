#pragma once

#include <string>

#include "Classes/Foundation/KQFromRegister.h"
#include "platform/ui/ViewController.h"

// The resume's personal-information form (scene "KQPersonalInfoController2" of the
// storyboard "KQProfileViewController"). After a person's registration it offers "跳过",
// which leads on to the job-intention form. The form's fields come with the resume screens;
// until then it is an empty screen.
class KQPersonalInfoController : public ui::ViewController, public KQFromRegister {
  public:
    static constexpr const char* kStoryboard = "KQProfileViewController";
    static constexpr const char* kScene = "KQPersonalInfoController2";
    // Makes this scene and the job-intention scene known to the storyboard registry.
    static void registerScenes();

    std::string className() const override { return "KQPersonalInfoController"; }
    void viewDidLoad() override;

    void setIsFromRegister(bool isFromRegister) override { isFromRegister_ = isFromRegister; }
    [[nodiscard]] bool isFromRegister() const { return isFromRegister_; }
    // Leaves the form unsaved and goes on to the job intention.
    void skip();

  private:
    bool isFromRegister_ = false;
};
