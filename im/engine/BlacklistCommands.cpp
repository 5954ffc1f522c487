/*
 * Asks the server about the current user's blacklist, for one user or for the whole list. Both
 * commands send their query in Execute and report to their listener in Complete. The list command
 * also reads the answer in Decode and keeps the joined ids in userIds_ for Complete.
 */
#include "im/engine/BlacklistCommands.h"

#include <vector>

#include "im/engine/BizAckListener.h"
#include "im/engine/BlacklistInfoListener.h"
#include "im/engine/EngineText.h"
#include "im/engine/Payload.h"

namespace Vexaro {

CBlacklistStatusCommand::CBlacklistStatusCommand(std::string userId, BizAckListener* listener)
    : userId_(std::move(userId)), listener_(listener) {}

void CBlacklistStatusCommand::Execute() {
    QueryText("blackStat", "", userId_);
}

void CBlacklistStatusCommand::Complete() {
    // The answer's status is the finding itself: 1 listed, 0 not listed.
    int status = Status();
    int value = 0;
    // Passed on unchanged, a 1 would look like an error code to the listener, so the finding moves
    // into value.
    if (status == 1) {
        status = 0;
        value = kListed;
    }
    FinishWith(listener_, status, value);
}

void CBlacklistInfoCommand::Execute() {
    QueryPage("getBlack", "", 0);
}

void CBlacklistInfoCommand::Decode() {
    Payload answer = NewPayload("ChannelInvitationInput");
    // An unreadable answer leaves userIds_ empty.
    if (!ReadAnswer(answer)) return;
    std::vector<std::string> ids;
    const int count = answer.Count("users");
    for (int i = 0; i < count; ++i) {
        std::string id = answer.GetString("users", i);
        if (!id.empty()) ids.push_back(std::move(id));
    }
    userIds_ = JoinLines(ids);
}

void CBlacklistInfoCommand::Complete() {
    // The lambda owns the ids, which keeps the text behind c_str() alive during OnSuccess.
    FinishWithOutcome(this, Result(), listener_, [userIds = std::move(userIds_)](auto& listener) {
        listener.OnSuccess(userIds.c_str());
    });
}

}  // namespace Vexaro
