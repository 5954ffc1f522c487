#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQStatusTagModel.h"
#include "platform/ui/CollectionViewController.h"

// The feed's title: a strip of the status tags, forced ones first, then the user's in the order
// the user saved. It loads the tags itself and chooses the first; every choice goes to
// selectedTagBlock (also the tag already chosen; the feed ignores that).
class KQNavTagsCollectionViewController : public ui::CollectionViewController {
  public:
    static constexpr const char* kStoryboard = "KQTagsManage";
    static constexpr const char* kScene = "KQNavTagsCollectionViewController";
    static constexpr const char* kAction = "GetTagList";
    static constexpr const char* kLoadingText = "加载中";
    static void registerScene();

    KQNavTagsCollectionViewController();
    std::string className() const override { return "KQNavTagsCollectionViewController"; }
    void viewDidLoad() override;

    // Hosts may replace both and call selectedTagBlock themselves.
    std::vector<KQStatusTagModel> data;
    std::string selectedTagId;
    std::function<void(const std::string& tagId)> selectedTagBlock;

    void loadData();

    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;
};
