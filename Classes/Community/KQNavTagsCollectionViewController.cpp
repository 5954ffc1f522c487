/*
 * Loads the user's tags once the view is ready and keeps the whole selection in one string,
 * selectedTagId. The accepted answer is merged into data, its first tag becomes the selection,
 * selectedTagBlock hears of it, and the collection is redrawn. Cells work out their look by
 * comparing their tag's id with selectedTagId, so a tap only has to store the new id and reload. A
 * host that wants to hear the first choice must set selectedTagBlock before the answer comes.
 */
#include "Classes/Community/KQNavTagsCollectionViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Community/KQTagCell.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"

namespace {

// With both spacings at zero the cells touch one another: five tags take 5 × 64 = 320 points, and
// a longer strip scrolls sideways.
std::shared_ptr<ui::CollectionViewFlowLayout> navTagsStripLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->scrollDirection = ui::CollectionViewScrollDirection::Horizontal;
    layout->itemSize = {64, 44};
    layout->minimumInteritemSpacing = 0;
    layout->minimumLineSpacing = 0;
    return layout;
}

}  // namespace

void KQNavTagsCollectionViewController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQNavTagsCollectionViewController>(); });
}

KQNavTagsCollectionViewController::KQNavTagsCollectionViewController()
    : ui::CollectionViewController(navTagsStripLayout()) {}

void KQNavTagsCollectionViewController::viewDidLoad() {
    ui::CollectionViewController::viewDidLoad();
    auto collection = collectionView();
    collection->setBackgroundColor(ui::Color::clear());
    // Has to come before any cell is asked for: the cell method casts what it dequeues to
    // KQTagCell without a check.
    collection->registerClass<KQTagCell>(KQTagCell::kReuseIdentifier);
    loadData();
}

void KQNavTagsCollectionViewController::loadData() {
    // May be null. The request is sent all the same, and the stored order is then looked up under
    // an empty user id.
    auto account = KQAccountTool::account();
    KQRequest request{KQService::Community, "CommunityContacts", kAction,
                      KQBackendRequest::accountHeaders(account.get())};
    request.busyText = kLoadingText;
    request.oneAtATime = "";
    (void)KQBackendRequest::sendAccepted(
        *this, std::move(request),
        [userId = account ? account->UserId : std::string()](KQNavTagsCollectionViewController& strip,
                                                             const nlohmann::json& envelope) {
            // A key that the answer lacks is read as JSON null. The user id was copied into the
            // closure, because the local account pointer is gone by the time the answer comes.
            strip.data = KQStatusTagModel::merged(
                KQStatusTagModel::fromRecords(envelope.value("forceDisplayTag", nlohmann::json())),
                KQStatusTagModel::fromRecords(envelope.value("myTagInfo", nlohmann::json())),
                KQStatusTagModel::storedOrder(userId));
            // Without tags there is nothing to choose, and nothing to load.
            strip.selectedTagId = strip.data.empty() ? "" : strip.data.front().TagId;
            // Runs after data and selectedTagId are set, so the block finds the strip in its new
            // state.
            if (!strip.selectedTagId.empty() && strip.selectedTagBlock)
                strip.selectedTagBlock(strip.selectedTagId);
            strip.collectionView()->reloadData();
        });
}

int KQNavTagsCollectionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(data.size());
}

std::shared_ptr<ui::CollectionViewCell>
KQNavTagsCollectionViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                        const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<KQTagCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(KQTagCell::kReuseIdentifier, indexPath));
    // For a row outside data the cell goes back as dequeued, since a cell has to be returned in
    // any case.
    if (indexPath.row < 0 || size_t(indexPath.row) >= data.size()) return cell;
    const auto& tag = data[size_t(indexPath.row)];
    // The match is by id and not by row, so the mark follows its tag if a reload changes the
    // order.
    const bool chosen = tag.TagId == selectedTagId;
    if (auto label = cell->textLabel()) {
        label->setText(tag.TagName);
        label->setTextColor(chosen ? ui::Color::white() : ui::Color::rgb255(230, 246, 241));
    }
    if (auto line = cell->underline()) line->setHidden(!chosen);
    return cell;
}

void KQNavTagsCollectionViewController::collectionViewDidSelectItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || size_t(indexPath.row) >= data.size()) return;
    selectedTagId = data[size_t(indexPath.row)].TagId;
    // Redraws the previously chosen cell along with the new one; the block is called only after
    // the new id is stored.
    collectionView.reloadData();
    if (selectedTagBlock) selectedTagBlock(selectedTagId);
}
