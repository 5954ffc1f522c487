#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/kit/conversation/VXPluginBoardItem.h"
#include "platform/ui/CollectionView.h"

class VXPluginBoardHorizontalCollectionViewLayout;
class VXPluginBoardView;
namespace ui {
class Label;
}

class VXPluginBoardViewDelegate {
  public:
    virtual ~VXPluginBoardViewDelegate() = default;
    virtual void pluginBoardViewClickedItemWithTag(VXPluginBoardView& pluginBoardView, int tag) = 0;
};

// The board of extra functions below the chat input bar: pages of eight items (two lines of
// four), each an icon and a title; a tap reports the item's tag. With more than one page, a
// row of dots near each page's bottom tells which page it is. The owner adds, changes and
// removes items by index or by tag at any time.
class VXPluginBoardView : public ui::CollectionView,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegate {
  public:
    static constexpr const char* kCellIdentifier = "VXPluginBoardCell";

    // Call make(): the board is its own data source and delegate.
    static std::shared_ptr<VXPluginBoardView> make(ui::Rect frame);
    explicit VXPluginBoardView(ui::Rect frame);
    std::string className() const override { return "VXPluginBoardView"; }

    [[nodiscard]] const std::vector<std::shared_ptr<VXPluginBoardItem>>& allItems() const {
        return allItems_;
    }
    [[nodiscard]] const std::shared_ptr<VXPluginBoardHorizontalCollectionViewLayout>& layout() const {
        return layout_;
    }
    std::weak_ptr<VXPluginBoardViewDelegate> pluginBoardDelegate;
    // The page dots' labels, one per page, while there are two pages or more.
    [[nodiscard]] const std::vector<std::shared_ptr<ui::Label>>& pageTipLabels() const { return pageTips_; }

    void insertItemWithImage(std::shared_ptr<const ui::Image> image, const std::string& title, int index,
                             int tag);
    void insertItemWithImage(std::shared_ptr<const ui::Image> image, const std::string& title, int tag);
    // A nullptr item is not inserted; an index past the end or negative appends. Reloads always.
    void insertItem(std::shared_ptr<VXPluginBoardItem> item, int index);
    // Fields given as nullptr / nullopt keep their value; an index out of range does nothing.
    void updateItemAtIndex(int index, std::shared_ptr<const ui::Image> image,
                           std::optional<std::string> title);
    void updateItemWithTag(int tag, const std::shared_ptr<const ui::Image>& image,
                           const std::optional<std::string>& title);
    void removeItemWithTag(int tag);
    void removeItemAtIndex(int index);
    void removeAllItems();

    void setPageTips(int pageCount);
    static double getBoardViewBottonOriginY();
    // Shown, the board sits its height above the screen's bottom edge; hidden, just below it.
    void setHidden(bool hidden);

    int numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;

  private:
    VXPluginBoardView(ui::Rect frame, std::shared_ptr<VXPluginBoardHorizontalCollectionViewLayout> layout);
    [[nodiscard]] int itemsPerSection() const;
    void update(VXPluginBoardItem& item, const std::shared_ptr<const ui::Image>& image,
                const std::optional<std::string>& title);

    std::shared_ptr<VXPluginBoardHorizontalCollectionViewLayout> layout_;
    std::vector<std::shared_ptr<VXPluginBoardItem>> allItems_;
    std::vector<std::shared_ptr<ui::Label>> pageTips_;
};
