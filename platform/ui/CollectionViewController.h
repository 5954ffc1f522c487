#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ViewController.h"

namespace ui {

// A screen whose view is a collection view laid out by the layout it was made with, the screen
// being the collection's data source and delegate (a flow layout's delegate too). Screens
// override the data-source and delegate methods they answer:
//
//     auto grid = std::make_shared<PhotoGrid>(std::make_shared<CollectionViewFlowLayout>());
//     grid->collectionView()->registerClass<PhotoCell>("Cell");
class CollectionViewController : public ViewController,
                                 public CollectionViewDataSource,
                                 public CollectionViewDelegateFlowLayout {
  public:
    explicit CollectionViewController(std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionViewController() override;
    std::string className() const override { return "CollectionViewController"; }

    // The view, loaded on first access.
    std::shared_ptr<CollectionView> collectionView();
    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const { return layout_; }
    // Each time the screen will appear its selected items are deselected.
    bool clearsSelectionOnViewWillAppear = true;

    void loadView() override;
    // Screens that override it call it first.
    void viewWillAppear(bool animated) override;

  private:
    std::shared_ptr<CollectionViewLayout> layout_;
};

}  // namespace ui
