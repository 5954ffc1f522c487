#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Jobs/KQPositionClassificationsModel.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class CollectionView;
}

// The search tab's hot list: the hot names flowing over as many lines as they need in a
// collection view. The cell reports the collection's content height whenever it changes, so
// that its row grows to show every name; a tapped name goes to clickItem.
class KQHotPositionTableViewCell : public ui::TableViewCell,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegateFlowLayout,
                                   public ui::ScrollViewObserver {
  public:
    static constexpr const char* kReuseIdentifier = "KQHotPositionTableViewCell";
    static constexpr double kItemHeight = 30;
    // Room around a name inside its tile, and what the measure leaves of the collection's width.
    static constexpr double kItemPadding = 20;

    // A cell as its nib makes it: the collection in place, observed.
    static std::shared_ptr<KQHotPositionTableViewCell> make(std::string reuseIdentifier = kReuseIdentifier);
    KQHotPositionTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~KQHotPositionTableViewCell() override;
    std::string className() const override { return "KQHotPositionTableViewCell"; }

    [[nodiscard]] std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_.lock(); }
    // Keeps the names and shows them.
    void setData(std::vector<KQPositionClassificationsModel::HotPosition> data);
    [[nodiscard]] const std::vector<KQPositionClassificationsModel::HotPosition>& data() const { return data_; }
    std::function<void(double height)> updateHeight;
    std::function<void(const std::string& name)> clickItem;

    // Collection.
    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                       ui::CollectionViewLayout& layout,
                                                                       const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;
    // The observed content size.
    void scrollViewContentSizeDidChange(ui::ScrollView& scrollView) override;

  private:
    void awake();

    std::weak_ptr<ui::CollectionView> collectionView_;
    std::vector<KQPositionClassificationsModel::HotPosition> data_;
    double observedHeight_ = 0;
};
