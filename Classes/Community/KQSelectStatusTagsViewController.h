#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQStatusTagModel.h"
#include "platform/ui/CollectionViewController.h"

// The user's tags as chips (scene kScene of the storyboard "KQTagsManage") for filing a status
// being written or reposted: the tags of selectedTagsId come marked, a tap toggles one, "确定"
// hands the mask of the marked tags and their names joined by "/" (both in the service's order)
// to selectedBlock and pops. Bits of tags the user no longer has are dropped. Leaving by the
// back button hands nothing back.
class KQSelectStatusTagsViewController : public ui::CollectionViewController {
  public:
    static constexpr const char* kStoryboard = "KQTagsManage";
    static constexpr const char* kScene = "KQSelectStatusTagsViewController";
    static constexpr const char* kPageName = "发表动态选择标页";
    static constexpr const char* kAction = "GetMyTagList";
    static constexpr const char* kOkTitle = "确定";

    using SelectedBlock = std::function<void(int64_t mask, const std::string& names)>;

    static void registerScene();

    KQSelectStatusTagsViewController();
    std::string className() const override { return "KQSelectStatusTagsViewController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;

    void loadData();
    void ok();

    int64_t selectedTagsId = 0;
    SelectedBlock selectedBlock;
    std::vector<KQStatusTagModel> data;
    [[nodiscard]] std::shared_ptr<ui::CollectionView> tagsCollectionView() { return collectionView(); }

    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;
};
