/*
 * Fetches the signed-in account's resume when the view loads and shows it in sections. getData
 * sends the request, its answer becomes model_, and setupView has KQResumeSections build the views
 * from it. model_ has to be set before setupView, which does nothing without it.
 */
#include "Classes/Resume/KQScanResumeController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Resume/KQResumeSections.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Storyboard.h"

namespace {

const ui::Color kScanBackground = ui::Color::rgb255(239, 239, 244);

}  // namespace

std::optional<std::string> KQScanResumeController::pageName() const {
    return kPageName;
}

void KQScanResumeController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQScanResumeController>(); });
    ui::Storyboard::registerSegue(kStoryboard, kSegue, kScene);
}

void KQScanResumeController::viewDidLoad() {
    setTitle("简历预览");
    view()->setBackgroundColor(kScanBackground);
    getData();
}

void KQScanResumeController::viewDidLayoutSubviews() {
    // Layout can run before the resume has arrived; the weak reference then gives null and there
    // is nothing to lay out.
    if (auto scroll = scrollView()) {
        scroll->setNeedsLayout();
        scroll->layoutIfNeeded();
    }
}

void KQScanResumeController::getData() {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    // Without an account the header still goes out, with an empty id.
    headers.emplace_back("ClientUserId", account ? account->UserId : std::string());
    KQRequest request{KQService::Home, "HomeContacts", "GetClientCVInformation", std::move(headers)};
    request.busyText = "正在获取数据";
    KQBackendRequest::send(
        *this, std::move(request), [](KQScanResumeController& self, const KQAnswer& answer) {
            // Tested first, because the quiet return below would otherwise leave a missing network
            // without its shared ending.
            if (answer.outcome == KQRequestOutcome::NoNetwork) return KQBackendRequest::end(answer);
            // A refusal says nothing and leaves the page blank.
            if (!answer.accepted()) return;
            self.model_ = std::make_shared<KQReceiveResumeModel>(
                base::recordFromJson<KQReceiveResumeModel>(KQBackendRequest::lastUserInfo(answer.envelope)));
            self.setupView();
        });
}

std::shared_ptr<ui::View> KQScanResumeController::setupTitleViewWithTitle(const std::string& title,
                                                                        const std::string& image, int tag) {
    return KQResumeSections::titleView(title, image, tag, KQResumeSections::iconStyle());
}

void KQScanResumeController::setupView() {
    // An existing content view means the sections are already built, so a second call does not
    // stack another scroll view on top. A model set after that does not change what is shown.
    if (!model_ || contentView()) return;
    auto built = KQResumeSections::build(*view(), model_, {.titles = KQResumeSections::iconStyle()});
    // Both are kept as weak references, so the screen's view hierarchy decides how long they live.
    scrollView_ = built.scrollView;
    contentView_ = built.contentView;
}
