#pragma once

#include <string>

#include "Classes/Community/KQMessageListController.h"

class KQSkipCommentCell;
class KQSkipCommentFrame;
struct KQSkipCommentModel;

// "别人给我的评论" (the comments others made on the user's statuses, and answers to the user's
// comments) or "我给别人的评论": the comment messages of the message centre, with a pull that
// starts the shown list over. In the first view a comment's header offers the reply screen.
class KQSkipCommentController
    : public KQFramedMessageListController<KQSkipCommentModel, KQSkipCommentFrame, KQSkipCommentCell> {
  public:
    static constexpr const char* kScene = "KQSkipCommentController";
    static constexpr const char* kAction = "GetDynamicReview";
    static constexpr const char* kOthers = "别人给我的评论";
    static constexpr const char* kMine = "我给别人的评论";
    static constexpr const char* kRefusedFirstText = "没有评论数据";
    static constexpr const char* kPageName = "消息-评论页";
    static void registerScene(const std::string& storyboard);

    KQSkipCommentController();
    std::string className() const override { return "KQSkipCommentController"; }

  protected:
    // The view it was listed in: others' comments offer a reply.
    void didMap(KQSkipCommentModel& model) override;
};
