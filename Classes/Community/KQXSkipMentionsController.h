#pragma once

#include <string>

#include "Classes/Community/KQMessageListController.h"

class KQSkipMentionsCell;
class KQSkipMentionsFrames;
struct KQSkipMentionsModel;

// "别人给我的提醒" (the statuses in which others mentioned the user) or "我给别人的提醒": the
// mention messages of the message centre.
class KQXSkipMentionsController
    : public KQFramedMessageListController<KQSkipMentionsModel, KQSkipMentionsFrames, KQSkipMentionsCell> {
  public:
    static constexpr const char* kScene = "KQXSkipMentionsController";
    static constexpr const char* kAction = "GetDynamicRemind";
    static constexpr const char* kOthers = "别人给我的提醒";
    static constexpr const char* kMine = "我给别人的提醒";
    static constexpr const char* kRefusedFirstText = "没有提醒数据";
    static constexpr const char* kPageName = "消息-提醒页";
    static void registerScene(const std::string& storyboard);

    KQXSkipMentionsController();
    std::string className() const override { return "KQXSkipMentionsController"; }
};
