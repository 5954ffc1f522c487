#include "Classes/Jobs/KQCompanyPositions.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

void KQCompanyPositions::request(const std::string& companyId, std::function<void(Items)> answered,
                                 std::function<void()> failed) {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("CompanyId", companyId);
    headers.emplace_back("OperateType", "more");
    headers.emplace_back("CreateDateTime", "");
    headers.emplace_back("PageIndex", "1");
    headers.emplace_back("PageSize", std::to_string(kPageSize));
    KQBackendRequest::post(
        KQService::Home, kController, kAction, headers,
        [answered = std::move(answered)](const nlohmann::json& envelope) {
            Items items;
            auto userInfo = envelope.find("userInfo");
            if (userInfo != envelope.end()) {
                for (auto& record : base::recordsFromJson<KQSearResultModel>(*userInfo))
                    items.push_back(std::make_shared<KQSearResultModel>(std::move(record)));
            }
            if (answered) answered(std::move(items));
        },
        [failed = std::move(failed)] {
            if (failed) failed();
        });
}

void KQCompanyPositions::setupNavTitleWihtPreString(ui::ViewController& screen, const std::string& preString,
                                                    const std::string& sufixString) {
    ui::TextAttributes first;
    first.font = ui::Font::systemFont(17);
    first.foregroundColor = ui::Color::white();
    ui::AttributedString title(preString, first);
    if (!sufixString.empty()) {
        title.append("\n");
        ui::TextAttributes second;
        second.font = ui::Font::systemFont(11);
        second.foregroundColor = ui::Color::white();
        title.append(sufixString, second);
    }
    // A later title goes into the label the navigation bar already shows.
    auto label = std::dynamic_pointer_cast<ui::Label>(screen.navigationItem().titleView);
    if (!label) label = std::make_shared<ui::Label>(ui::Rect::make(0, 0, 300, 44));
    label->setAccessibilityLabel("navTitle");
    label->setNumberOfLines(0);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setAttributedText(title);
    label->setNeedsDisplay();
    screen.navigationItem().titleView = label;
}
