#include "Classes/Community/ActivityRuleDetailsViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

void ActivityRuleDetailsViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const ui::Rect bounds = root->bounds();
    auto title = std::make_shared<ui::Label>(ui::Rect::make(15, 15, bounds.width() - 30, 26));
    title->setAccessibilityLabel("titleLab");
    title->setFont(ui::Font::boldSystemFont(17));
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root->addSubview(title);
    titleLab = title;
    auto content =
        std::make_shared<ui::TextView>(ui::Rect::make(15, 50, bounds.width() - 30, bounds.height() - 65));
    content->setAccessibilityLabel("contentText");
    content->setEditable(false);
    content->font = ui::Font::systemFont(14);
    content->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    root->addSubview(content);
    contentText = content;

    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    headers.emplace_back("activityID", std::to_string(activityID_));
    KQBackendRequest::sendAccepted(
        *this,
        KQRequest{.service = KQService::Home,
                  .controller = "LotteryContacts",
                  .action = "GetActivityRuleDetails",
                  .headers = std::move(headers),
                  .busyText = std::string(kBusyText)},
        [](ActivityRuleDetailsViewController& screen, const nlohmann::json& envelope) {
            const auto rules = KQBackendRequest::lastUserInfo(envelope);
            const std::string heading = KQBackendRequest::text(rules, "Title");
            screen.setTitle(heading);
            if (auto label = screen.titleLab.lock()) label->setText(heading);
            if (auto text = screen.contentText.lock())
                text->setText(Des::addNewLine(KQBackendRequest::text(rules, "Content")));
        });
}
