/*
 * Sets up the shared framed message list for mentions purely through constructor options, and
 * registers a factory that builds the controller for its storyboard scene.
 */
#include "Classes/Community/KQXSkipMentionsController.h"

#include "platform/ui/Storyboard.h"

void KQXSkipMentionsController::registerScene(const std::string& storyboard) {
    ui::Storyboard::registerScene(storyboard, kScene, [] { return std::make_shared<KQXSkipMentionsController>(); });
}

// kOthers and kMine serve both as titles and as menu items, so each pair stays the same text.
KQXSkipMentionsController::KQXSkipMentionsController()
    : KQFramedMessageListController({.action = kAction,
                                     .typeKey = "remindType",
                                     .othersTitle = kOthers,
                                     .mineTitle = kMine,
                                     .menuItems = {kOthers, kMine},
                                     .menuSize = {140, 60},
                                     .refusedFirstText = kRefusedFirstText,
                                     .pageName = kPageName}) {}
