/*
 * Configures the shared search form for positions: the constructor hands the base class its texts,
 * scene names and history path, and the registration makes the form and its time screen known
 * under one storyboard.
 */
#include "Classes/Jobs/KQSearchPositionController.h"

#include <memory>

#include "Classes/Jobs/KQChoosePublicTimeController.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "platform/ui/Storyboard.h"

void KQSearchPositionController::registerScenes() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQSearchPositionController>(); });
    // The identifier must be the one the constructor passes as timeSegue, or the form's time row
    // would name a segue nobody registered.
    KQChoosePublicTimeController::registerScene(kStoryboard, kTimeSegue);
}

KQSearchPositionController::KQSearchPositionController()
    : KQSearchFormController({.title = "搜索职位",
                              .pageName = "搜索职位页",
                              .keywordPlaceholder = "职位名称或公司名称",
                              .storyboard = kStoryboard,
                              .resultsScene = kResultsScene,
                              .timeSegue = kTimeSegue,
                              .emptyHistoryText = "暂无搜索记录",
                              .clearHistoryText = "清空搜索记录",
                              .historyPath = &KQSearchHistory::positionHistoryPath}) {}
