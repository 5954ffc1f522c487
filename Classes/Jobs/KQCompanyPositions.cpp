/*
 * Fetches one company's positions as a single page through KQPagedList and, separately, fits a
 * one- or two-line title into a screen's navigation bar. The two functions share no state, so
 * either can be used alone. Positions come back through callbacks, already turned into list items.
 */
#include "Classes/Jobs/KQCompanyPositions.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

void KQCompanyPositions::request(const std::string& companyId, std::function<void(Items)> answered,
                                 std::function<void()> failed) {
    KQPagePolicy policy{
        .service = KQService::Home,
        .controller = kController,
        .action = kAction,
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = kPageSize,
        .onlyAcceptedCarryPage = false,
        .loadsMore = false,
    };
    KQPagedList::requestFirstPage(
        policy, {.leading = {{"CompanyId", companyId}}},
        [answered = std::move(answered)](const nlohmann::json& envelope) {
            Items items;
            // find() on a JSON value that is not an object also returns end(), so an odd envelope
            // gives an empty list instead of an exception.
            if (auto userInfo = envelope.find("userInfo"); userInfo != envelope.end())
                KQTakeRecords(items, *userInfo, KQPagedList::Placement::Back);
            // Calling an empty std::function throws, hence the check.
            if (answered) answered(std::move(items));
        },
        std::move(failed));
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
    // Reached when there is no title view or it is not a label; the assignment at the end then
    // replaces it. A reused label keeps its own frame, so 300 x 44 holds only for one made here.
    if (!label) label = std::make_shared<ui::Label>(ui::Rect::make(0, 0, 300, 44));
    label->setAccessibilityLabel("navTitle");
    // Zero lifts the line limit; with a limit of one the part after the line break would not show.
    label->setNumberOfLines(0);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setAttributedText(title);
    label->setNeedsDisplay();
    screen.navigationItem().titleView = label;
}
