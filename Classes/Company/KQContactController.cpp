/*
 * Supplies the contact form's scene, required fields and save headers, while KQCompanyProfileForm
 * does the loading, checking and sending.
 */
#include "Classes/Company/KQContactController.h"

#include "Classes/Kit/models/KQAccountTool.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"

void KQContactController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQContactController>(); });
    ui::Storyboard::registerSegue(kStoryboard, kScene, kScene);
}

// Fax, web site and e-mail may stay empty. A field that no longer exists counts as empty text, so
// validation stops the save.
std::vector<std::string> KQContactController::requiredTexts() const {
    std::vector<std::string> texts;
    for (const auto& field : {phone(), adress(), rootAddress(), location()})
        texts.push_back(field ? field->text() : std::string());
    return texts;
}

KQBackendRequest::Headers KQContactController::requestHeaders() const {
    auto account = KQAccountTool::account();
    KQBackendRequest::Headers headers = KQBackendRequest::accountHeaders(account.get());
    appendContactHeaders(headers);
    return headers;
}
