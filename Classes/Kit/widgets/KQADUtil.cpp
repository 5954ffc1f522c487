/*
 * Turns an ad's type and target into a screen on the opener's navigation stack. Types 1 and 2
 * first post to the home service and build their screen from the record in the answer; types 3 to
 * 5 build it at once from the target alone. Storyboard screens are filled through small interfaces
 * found by dynamic_cast, and one that lacks its interface is still pushed, only unfilled. The
 * opener is held weakly throughout and locked only at the moment of the push.
 */
#include "Classes/Kit/widgets/KQADUtil.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <utility>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQRecommendCompanyModel.h"
#include "Classes/Kit/models/KQShowsCompany.h"
#include "Classes/Kit/models/KQShowsHomePage.h"
#include "Classes/Kit/models/KQShowsResume.h"
#include "Classes/Kit/models/KQShowsStatus.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

using Opener = std::weak_ptr<ui::ViewController>;

// Null when the storyboard is not found; callers hand that on to push instead of stopping.
std::shared_ptr<ui::ViewController> initialScreen(const char* storyboard) {
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    return board ? board->instantiateInitialViewController() : nullptr;
}

// Every screen goes through the opener's navigation controller, so that the visitor gate
// decides (a screen that is not there counts as one closed to visitors).
void push(const Opener& opener, const std::shared_ptr<ui::ViewController>& screen) {
    // An opener that is gone, or that sits in no navigation controller, makes this a no-op. A null
    // screen is still passed on.
    auto from = opener.lock();
    auto navigation = from ? from->navigationController() : nullptr;
    if (navigation) navigation->pushViewController(screen, true);
}

// A company as its answer names it.
struct ClientCompanyInfo {
    std::optional<std::string> CompanyName;
    std::optional<std::string> Tel;
    std::optional<std::string> Email;
    std::optional<std::string> Website;
    std::optional<std::string> Address;
    std::optional<std::string> CompanyInformation;
    std::optional<std::string> FromCompanyId;
};
// Boost.Describe lists the members by name for reflection, so a field added to the struct must be
// added here too or reflection will not see it.
BOOST_DESCRIBE_STRUCT(ClientCompanyInfo, (),
                      (CompanyName, Tel, Email, Website, Address, CompanyInformation, FromCompanyId))

// Types 1 and 2: the record behind the id comes from the home service, then its screen opens.
void fetchAndOpen(const char* action, const char* idHeader, const std::string& id, Opener opener,
                  std::function<std::shared_ptr<ui::ViewController>(const nlohmann::json& record)> make) {
    // The progress message stays up during the request; a refusal, an accepted answer and the last
    // callback each take it down, so a new way out has to do the same.
    KQProgressHUD::showMessage(KQADUtil::kFetchingText);
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back(idHeader, id);
    // The callback owns its weak opener and its maker, because the answer may come after this
    // function has returned.
    KQBackendRequest::post(
        KQService::Home, "HomeContacts", action, headers,
        [opener = std::move(opener), make = std::move(make)](const nlohmann::json& answer) {
            if (!KQBackendRequest::accepted(answer)) {
                KQProgressHUD::hideHUD();
                KQProgressHUD::showError(KQBackendRequest::message(answer));
                return;
            }
            // The screen is made before push looks at the opener, so with the opener gone it is
            // built and then dropped.
            push(opener, make(KQBackendRequest::lastUserInfo(answer)));
            KQProgressHUD::hideHUD();
        },
        [] { KQProgressHUD::hideHUD(); });
}

std::shared_ptr<ui::ViewController> resumeScreen(const nlohmann::json& record) {
    auto screen = initialScreen(KQADUtil::kResumeStoryboard);
    auto* shows = dynamic_cast<KQShowsResume*>(screen.get());
    // The cast gives null both for a missing screen and for one without the interface; either is
    // returned as it is.
    if (!shows) return screen;
    shows->setModel(
        std::make_shared<KQReceiveResumeModel>(base::recordFromJson<KQReceiveResumeModel>(record)));
    // Read afresh: the role decides how the resume is shown (no account counts as a company).
    auto account = KQAccountTool::account();
    // Only the exact text "0" selects the personal view; any other type takes the else branch, as
    // a missing account does.
    if (account && account->UserType == "0") {
        shows->setIsPersonal(true);
    } else {
        shows->setIsFromeSearchResume(true);
    }
    return screen;
}

// The company answer names its fields its own way; the page reads a recommended-company record.
std::shared_ptr<ui::ViewController> companyScreen(const nlohmann::json& record) {
    auto board = ui::Storyboard::storyboardWithName(KQADUtil::kCompanyStoryboard);
    // This page is a named scene of its storyboard, not the initial one, so initialScreen does not
    // serve here.
    auto screen = board ? board->instantiateViewControllerWithIdentifier(KQADUtil::kCompanyScene) : nullptr;
    auto* shows = dynamic_cast<KQShowsCompany*>(screen.get());
    if (!shows) return screen;
    auto company = base::recordFromJson<ClientCompanyInfo>(record);
    auto model = std::make_shared<KQRecommendCompanyModel>();
    model->companyName = company.CompanyName;
    model->tel = company.Tel;
    model->email = company.Email;
    model->website = company.Website;
    model->address = company.Address;
    model->companyInformation = company.CompanyInformation;
    // The page's userId carries the company's id from the answer, not the id of the signed-in
    // account.
    model->userId = company.FromCompanyId;
    shows->setModel(model);
    return screen;
}

}  // namespace

void KQADUtil::ADClickWithType(const std::string& type, const std::string& path,
                               const std::shared_ptr<ui::ViewController>& viewController) {
    const Opener opener = viewController;
    // The type arrives as text and is compared as a number; a value without a case below opens
    // nothing.
    switch (base::text::intValue(type)) {
        case 1:
            fetchAndOpen("GetClientCVInformation", "ClientUserId", path, opener, &resumeScreen);
            break;
        case 2:
            fetchAndOpen("GetClientCompanyInfo", "ClientCompanyId", path, opener, &companyScreen);
            break;
        case 3: {
            auto web = std::make_shared<WebViewController>();
            // Here the target is the address itself, so no record is fetched.
            web->setUrl(path);
            push(opener, web);
            break;
        }
        case 4: {
            auto screen = initialScreen(kHomePageStoryboard);
            // Only the filling depends on the cast; the push below happens either way.
            if (auto* shows = dynamic_cast<KQShowsHomePage*>(screen.get())) shows->setHomeID(path);
            push(opener, screen);
            break;
        }
        case 5: {
            auto screen = initialScreen(kStatusStoryboard);
            if (auto* shows = dynamic_cast<KQShowsStatus*>(screen.get())) {
                // One target fills both ids of the status screen.
                shows->setStatusID(path);
                shows->setSourceDynamicId(path);
            }
            push(opener, screen);
            break;
        }
        default:
            break;
    }
}
