#pragma once

#include <string>

#include "Classes/Foundation/KQFromRegister.h"
#include "platform/ui/ViewController.h"

// The job-intention form that follows a person's registration (scene
// "KQMyIntensionController" of the storyboard "KQProfileViewController"). Skipping it ends
// the registration in the tab bar. The form's fields come with the resume screens; until
// then it is an empty screen.
class KQMyIntensionController : public ui::ViewController, public KQFromRegister {
  public:
    static constexpr const char* kScene = "KQMyIntensionController";

    std::string className() const override { return "KQMyIntensionController"; }
    void viewDidLoad() override;

    void setIsFromRegister(bool isFromRegister) override { isFromRegister_ = isFromRegister; }
    [[nodiscard]] bool isFromRegister() const { return isFromRegister_; }
    // Makes a new tab bar the key window's root.
    void skip();

  private:
    bool isFromRegister_ = false;
};
