#include "Classes/Jobs/KQSearchOrderByTableViewController.h"

#include "Classes/Foundation/KQSearchPositonModel.h"
#include "platform/ui/Storyboard.h"

void KQSearchOrderByTableViewController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQSearchOrderByTableViewController>(); });
}

KQSearchOrderByTableViewController::KQSearchOrderByTableViewController() = default;

void KQSearchOrderByTableViewController::setSearchModel(std::shared_ptr<KQSearchPositonModel> searchModel) {
    searchModel_ = std::move(searchModel);
}

void KQSearchOrderByTableViewController::setSelectedOrderBy(std::function<void()> selectedOrderBy) {
    selectedOrderBy_ = std::move(selectedOrderBy);
}
