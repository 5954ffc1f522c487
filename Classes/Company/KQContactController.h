#pragma once

#include <optional>
#include <string>

#include "Classes/Company/KQCompanyProfileForm.h"

// The company's contact details (scene "KQContactController" of the storyboard
// "KQCompanyProfileTableViewController", "联系方式"), opened by a segue of the company centre
// that passes nothing. It loads the company information answer and saves only the contact
// part with MemberContacts/UpdateCompanyContact; the stored account stays as it is.
class KQContactController : public KQCompanyProfileForm {
  public:
    static constexpr const char* kScene = "KQContactController";
    static constexpr const char* kTitle = "联系方式";
    static constexpr const char* kPageName = "公司联系方式页";
    static constexpr const char* kIncomplete = "带*号的选项必须填写完整";

    // Makes the scene known to its storyboard, with a segue of the same name (repeating is
    // harmless).
    static void registerScene();

    std::string className() const override { return "KQContactController"; }
    [[nodiscard]] KQBackendRequest::Headers requestHeaders() const override;

  protected:
    [[nodiscard]] std::string formTitle() const override { return kTitle; }
    std::optional<std::string> pageName() const override { return kPageName; }
    [[nodiscard]] std::string saveAction() const override { return "UpdateCompanyContact"; }
    [[nodiscard]] std::string incompleteText() const override { return kIncomplete; }
    [[nodiscard]] std::vector<std::string> requiredTexts() const override;
};
