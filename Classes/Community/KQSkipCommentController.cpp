/*
 * Configures the shared message list for comments, with its titles, menu and texts, and marks each
 * mapped record with the view it was listed in.
 */
#include "Classes/Community/KQSkipCommentController.h"

#include "Classes/Community/KQSkipCommentModel.h"
#include "platform/ui/Storyboard.h"

void KQSkipCommentController::registerScene(const std::string& storyboard) {
    ui::Storyboard::registerScene(storyboard, kScene, [] { return std::make_shared<KQSkipCommentController>(); });
}

KQSkipCommentController::KQSkipCommentController()
    : KQFramedMessageListController({.action = kAction,
                                     .typeKey = "reviewType",
                                     .othersTitle = kOthers,
                                     .mineTitle = kMine,
                                     .menuItems = {kMine, kOthers},
                                     .menuSize = {140, 60},
                                     .refusedFirstText = kRefusedFirstText,
                                     .pageName = kPageName,
                                     .pulls = true}) {}

void KQSkipCommentController::didMap(KQSkipCommentModel& model) {
    // The mark is set when the record is mapped, so switching the view later doesn't change
    // records that were mapped before.
    model.isOtherComment = showsOthers();
}
