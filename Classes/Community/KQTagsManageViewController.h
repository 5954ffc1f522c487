#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQStatusTagModel.h"
#include "platform/ui/CollectionViewController.h"

// The user's tags and the others (scene kScene of the storyboard "KQTagsManage"): a tap moves a
// tag to the end of the other section, a long press drags it into the user's section at a
// place of the user's choosing. Forced tags stand first among the user's tags and neither move
// nor take a tag in front of them. "保存" sends the mask of the tags not chosen, keeps the
// chosen order for this user and hands the user's section and its mask (forced tags left out)
// to saveSuccessBlock, then pops. Nothing changes anywhere until a save succeeds.
//
// "保存" does nothing until the list has come: before it, or after it failed, there is nothing
// to save. Closed to visitors.
class KQTagsManageViewController : public ui::CollectionViewController {
  public:
    static constexpr const char* kStoryboard = "KQTagsManage";
    static constexpr const char* kScene = "KQTagsManageViewController";
    static constexpr const char* kPageName = "动态标签管理页";
    static constexpr const char* kListAction = "GetTagList";
    static constexpr const char* kSaveAction = "EditMyTag";
    static constexpr const char* kLoadingText = "加载中";
    static constexpr const char* kSavingText = "正在保存";
    static constexpr const char* kSavedText = "保存成功";
    static constexpr const char* kSaveTitle = "保存";
    static constexpr const char* kMineTitle = "我的标签";
    static constexpr const char* kOthersTitle = "未关注标签";
    static constexpr int kMine = 0;
    static constexpr int kOthers = 1;

    using SaveSuccessBlock = std::function<void(const std::vector<KQStatusTagModel>& mine, int64_t mask)>;

    static void registerScene();

    KQTagsManageViewController();
    std::string className() const override { return "KQTagsManageViewController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;

    void loadData();
    void saveTags();

    SaveSuccessBlock saveSuccessBlock;
    bool isEditStatus = false;
    // The two sections once the list has come; empty before.
    [[nodiscard]] const std::vector<std::vector<KQStatusTagModel>>& data() const { return data_; }
    [[nodiscard]] std::shared_ptr<ui::CollectionView> tagsCollectionView() { return collectionView(); }

    int numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
        ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) override;
    bool collectionViewCanMoveItemAtIndexPath(ui::CollectionView& collectionView,
                                              const ui::IndexPath& indexPath) override;
    bool collectionViewItemAtIndexPathCanMoveToIndexPath(ui::CollectionView& collectionView,
                                                         const ui::IndexPath& from,
                                                         const ui::IndexPath& to) override;
    void collectionViewMoveItemAtIndexPathToIndexPath(ui::CollectionView& collectionView,
                                                      const ui::IndexPath& from,
                                                      const ui::IndexPath& to) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;

  private:
    [[nodiscard]] const KQStatusTagModel* tagAt(const ui::IndexPath& indexPath) const;

    std::vector<std::vector<KQStatusTagModel>> data_;
};
