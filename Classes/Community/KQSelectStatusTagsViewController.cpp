/*
 * Shows the user's tags as chips and returns the marked ones to whoever opened the screen.
 * loadData fills data from the service and marks the tags named by selectedTagsId, which the
 * opener therefore has to set before the answer arrives. From then on the marks live in data
 * alone: a tap flips one and redraws its chip, and ok turns them into the mask and names for
 * selectedBlock. selectedTagsId is not updated by taps, so calling loadData again discards them.
 */
#include "Classes/Community/KQSelectStatusTagsViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Community/KQTagCell.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

// In a view 375 wide the insets leave 345 points, enough for four chips: 4 * 75 + 3 * 10 = 330.
std::shared_ptr<ui::CollectionViewFlowLayout> statusTagsChipLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->itemSize = {75, 32};
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = 12;
    layout->sectionInset = {15, 15, 15, 15};
    return layout;
}

const ui::Color& statusTagsChosenColor() {
    static const ui::Color color = ui::Color::rgb255(19, 181, 177);
    return color;
}

}  // namespace

void KQSelectStatusTagsViewController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQSelectStatusTagsViewController>(); });
}

KQSelectStatusTagsViewController::KQSelectStatusTagsViewController()
    : ui::CollectionViewController(statusTagsChipLayout()) {}

void KQSelectStatusTagsViewController::viewDidLoad() {
    ui::CollectionViewController::viewDidLoad();
    auto collection = collectionView();
    collection->setBackgroundColor(ui::Color::white());
    collection->registerClass<KQTagCell>(KQTagCell::kReuseIdentifier);
    // The button belongs to this screen's navigation item, so a strong pointer in its handler
    // would keep the screen alive after it is popped.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle(kOkTitle, [weakSelf](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<KQSelectStatusTagsViewController>(weakSelf.lock()))
                self->ok();
        }));
    loadData();
}

void KQSelectStatusTagsViewController::loadData() {
    auto account = KQAccountTool::account();
    KQRequest request{KQService::Community, "CommunityContacts", kAction,
                      KQBackendRequest::accountHeaders(account.get())};
    request.oneAtATime = "";
    (void)KQBackendRequest::sendAccepted(
        *this, std::move(request),
        [](KQSelectStatusTagsViewController& screen, const nlohmann::json& envelope) {
            // A missing "myTagInfo" key passes a null json on to fromRecords. The marks are set
            // before reloadData because the cells read them while being drawn.
            screen.data = KQStatusTagModel::fromRecords(envelope.value("myTagInfo", nlohmann::json()));
            KQStatusTagModel::select(screen.data, screen.selectedTagsId);
            screen.collectionView()->reloadData();
        });
}

void KQSelectStatusTagsViewController::ok() {
    // The choice is handed over before the pop, while this screen is still in place; with no block
    // set, ok merely pops.
    if (selectedBlock) {
        const auto choice = KQStatusTagModel::choiceOf(data);
        selectedBlock(choice.mask, choice.names);
    }
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

int KQSelectStatusTagsViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(data.size());
}

std::shared_ptr<ui::CollectionViewCell>
KQSelectStatusTagsViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                       const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQTagCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(KQTagCell::kReuseIdentifier, indexPath));
    // An index outside data gives back the cell without filling it.
    if (!cell || indexPath.item() < 0 || size_t(indexPath.item()) >= data.size()) return cell;
    const auto& tag = data[size_t(indexPath.item())];
    // Cells are reused, so each colour is set for both states; otherwise a chip could keep the
    // look of the tag it showed before. The radius of 16 is half the chip's height of 32, which
    // makes the ends round.
    auto& chip = *cell->contentView();
    chip.layer().borderWidth = 1;
    chip.layer().cornerRadius = 16;
    chip.layer().borderColor = tag.isSelected ? statusTagsChosenColor() : ui::Color::rgb255(204, 204, 204);
    chip.setBackgroundColor(tag.isSelected ? statusTagsChosenColor() : ui::Color::white());
    if (auto label = cell->textLabel()) {
        label->setText(tag.TagName);
        label->setTextColor(tag.isSelected ? ui::Color::white() : ui::Color::rgb255(92, 96, 97));
    }
    if (auto line = cell->underline()) line->setHidden(true);
    return cell;
}

void KQSelectStatusTagsViewController::collectionViewDidSelectItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    if (indexPath.item() < 0 || size_t(indexPath.item()) >= data.size()) return;
    // A reference, so the flip reaches data and not a copy. It comes before the reload, which
    // draws the chip from isSelected.
    auto& tag = data[size_t(indexPath.item())];
    tag.isSelected = !tag.isSelected;
    collectionView.reloadItemsAtIndexPaths({indexPath});
}
