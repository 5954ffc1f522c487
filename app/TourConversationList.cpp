// The tour's walk through the signed-in seeker's chat tab: the conversation list filled from
// the demo messaging world, the demo group pinned through its settings screen, and the red bar
// while the network is gone.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Messaging/ConversationListViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "app/Tour.h"
#include "im/client/VXConnectionStatus.h"
#include "im/client/VXConversation.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXMessagingTypes.h"
#include "im/kit/core/VXConversationCell.h"
#include "im/kit/core/VXConversationSettingTableViewCell.h"
#include "im/kit/core/VXSettingViewController.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"

namespace kqx::app {
namespace {

// The demo seeker's conversations, newest first: the recruiter today, the quiet group, a
// company's three unread messages of yesterday, an older talk ending in a picture.
const std::vector<std::string> kDemoRows{"金辉珠宝", "珠宝设计交流群", "广州番禺铂雅首饰厂",
                                         "上海瑞玉翡翠工作室"};

std::vector<std::shared_ptr<VXConversationCell>> rowCells(ConversationListViewController& list) {
    std::vector<std::shared_ptr<VXConversationCell>> cells;
    const auto& table = list.conversationListTableView;
    const int count = table ? list.tableViewNumberOfRowsInSection(*table, 0) : 0;
    for (int row = 0; row < count; ++row) {
        cells.push_back(
            std::dynamic_pointer_cast<VXConversationCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, row})));
    }
    return cells;
}

std::vector<std::string> rowTitles(ConversationListViewController& list) {
    std::vector<std::string> titles;
    for (const auto& cell : rowCells(list)) titles.push_back(cell ? cell->conversationTitle->text() : "");
    return titles;
}

// The demo rows lead the list, in order (the walk's earlier steps may have added more).
bool startsWith(const std::vector<std::string>& titles, const std::vector<std::string>& rows) {
    return titles.size() >= rows.size() && std::equal(rows.begin(), rows.end(), titles.begin());
}

}  // namespace

void Tour::conversationListSteps() {
    std::shared_ptr<ConversationListViewController> list;
    std::shared_ptr<ui::NavigationController> navigation;
    step("chat-conversations", [&] {
        if (!selectTab(2)) return false;
        navigation = driver_.navigationController();
        if (!navigation || navigation->viewControllers().empty()) return false;
        auto tab = std::dynamic_pointer_cast<KQChatViewController>(navigation->viewControllers().front());
        list = tab ? tab->conversationList() : nullptr;
        if (!list) return false;
        // Names and portraits come through the app's look-ups.
        return waitFor([&] { return startsWith(rowTitles(*list), kDemoRows); });
    });

    std::shared_ptr<VXSettingViewController> settings;
    step("chat-conversation-settings", [&] {
        if (!navigation) return false;
        // The conversation screen will open it from its bar; here it is pushed as that does.
        settings = std::make_shared<VXSettingViewController>();
        settings->conversationType = VXConversationTypeGroup;
        settings->targetId = kDemoGroupId;
        navigation->pushViewController(settings, true);
        driver_.settle(1);
        if (!settings->cell_isTop || !settings->cell_isTop->swich) return false;
        auto pin = settings->cell_isTop->swich;
        if (!pin->isOn()) driver_.tap(pin);
        driver_.settle(1);
        auto group = VXIMClient::sharedVXIMClient().getConversation(VXConversationTypeGroup, kDemoGroupId);
        return pin->isOn() && group && group->isTop && driver_.hasText("置顶聊天");
    });

    step("chat-conversation-pinned", [&] {
        if (!navigation || !list) return false;
        navigation->popViewControllerAnimated(true);
        driver_.settle(1);
        return waitFor([&] {
            const auto cells = rowCells(*list);
            return !cells.empty() && cells.front() && cells.front()->conversationTitle->text() == kDemoGroupName &&
                   cells.front()->contentView()->backgroundColor() == list->topCellBackgroundColor;
        });
    });

    auto barShown = [&] {
        return list && list->isDisplayNetworkIndicatorView &&
               driver_.findByClassName("VXNetworkIndicatorView", true) != nullptr;
    };
    step("chat-offline", [&] {
        if (!list) return false;
        net::Reachability::shared().setStatusForTesting(net::NetworkStatus::NotReachable);
        return waitFor(barShown);
    });
    step("chat-online", [&] {
        if (!list) return false;
        net::Reachability::shared().setStatusForTesting(net::NetworkStatus::ReachableViaWiFi);
        return waitFor([&] {
            return VXIMClient::sharedVXIMClient().getConnectionStatus() == VXConnectionStatusConnected && !barShown();
        });
    });
}

}  // namespace kqx::app
