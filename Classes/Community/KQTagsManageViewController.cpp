/*
 * Shows status tags in two sections, lets the user move them by tap or drag, and saves the result.
 * loadData fills data_, the one state behind the screen: the section, cell and move methods work
 * on it, and saveTags reads it. Index paths go through tagAt, whose null answer stops the move
 * methods before they touch anything. Until the list arrives data_ is empty, so there are no
 * sections, nothing can move and a save returns at once.
 */
#include "Classes/Community/KQTagsManageViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Community/KQTagCell.h"
#include "Classes/Community/KQTagHead.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ReorderableCollectionViewFlowLayout.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

namespace {

// Items have a fixed size, so the screen's width decides how many fit. At 375 points the insets
// leave 345: four items and three gaps take 330, while five would need 415.
std::shared_ptr<ui::ReorderableCollectionViewFlowLayout> tagsManageLayout() {
    auto layout = std::make_shared<ui::ReorderableCollectionViewFlowLayout>();
    layout->itemSize = {75, 32};
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = 12;
    layout->sectionInset = {5, 15, 15, 15};
    layout->headerReferenceSize = {ui::Screen::main().bounds().width(), KQTagHead::kHeight};
    return layout;
}

}  // namespace

void KQTagsManageViewController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQTagsManageViewController>(); });
}

KQTagsManageViewController::KQTagsManageViewController() : ui::CollectionViewController(tagsManageLayout()) {}

void KQTagsManageViewController::viewDidLoad() {
    ui::CollectionViewController::viewDidLoad();
    auto collection = collectionView();
    collection->setBackgroundColor(ui::Color::white());
    collection->registerClass<KQTagCell>(KQTagCell::kReuseIdentifier);
    collection->registerClassForSupplementaryViewOfKind(
        [](const std::string&) { return std::make_shared<KQTagHead>(); },
        ui::kCollectionElementKindSectionHeader, KQTagHead::kReuseIdentifier);
    // The screen's own navigation item holds the button, so a strong pointer in its action would
    // keep the screen alive for good. The pointer has the base type, hence the cast inside.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle(kSaveTitle, [weakSelf](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<KQTagsManageViewController>(weakSelf.lock()))
                self->saveTags();
        }));
    // Comes after the registrations, because the reload that follows the answer dequeues cells and
    // headers by those identifiers.
    loadData();
}

void KQTagsManageViewController::loadData() {
    // May be null: the request is still sent, and the stored order is then looked up with an empty
    // user ID. The ID is captured now, so the answer is ordered for the user who asked.
    auto account = KQAccountTool::account();
    KQRequest request{KQService::Community, "CommunityContacts", kListAction,
                      KQBackendRequest::accountHeaders(account.get())};
    request.busyText = kLoadingText;
    request.oneAtATime = "";
    (void)KQBackendRequest::sendAccepted(
        *this, std::move(request),
        [userId = account ? account->UserId : std::string()](KQTagsManageViewController& screen,
                                                             const nlohmann::json& envelope) {
            // A key missing from the envelope reaches fromRecords as a JSON null instead of
            // throwing.
            const auto list = [&](const char* key) {
                return KQStatusTagModel::fromRecords(envelope.value(key, nlohmann::json()));
            };
            // The order of the two lists must match kMine = 0 and kOthers = 1. Both are assigned
            // in one step, so data_ has either no sections or two, which is what saveTags tests.
            screen.data_ = {KQStatusTagModel::merged(list("forceDisplayTag"), list("myTagInfo"),
                                                     KQStatusTagModel::storedOrder(userId)),
                            list("otherTagInfo")};
            screen.collectionView()->reloadData();
        });
}

void KQTagsManageViewController::saveTags() {
    // Nothing came to choose from: there is nothing to save.
    if (data_.size() != 2) return;
    auto account = KQAccountTool::account();
    // Without an account there is no user to save for or to store the order under.
    if (!account) return;
    const int64_t others = KQStatusTagModel::maskOf(data_[kOthers]);
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("TagId", std::to_string(others));
    KQRequest request{KQService::Community, "CommunityContacts", kSaveAction, std::move(headers)};
    request.busyText = kSavingText;
    request.oneAtATime = "";
    // What is saved is what showed when "保存" was tapped.
    (void)KQBackendRequest::sendAccepted(*this, std::move(request),
                                         [userId = account->UserId, mine = data_[kMine]](
                                             KQTagsManageViewController& screen, const nlohmann::json&) {
                                             KQProgressHUD::showSuccess(kSavedText);
                                             // Stored after the backend has accepted, so a refused
                                             // save leaves the previously stored order in place.
                                             KQStatusTagModel::storeOrder(userId, mine);
                                             // The block gets the captured list, not data_, which
                                             // the user may have changed while the request ran. It
                                             // runs before the pop, while this screen is still in
                                             // place.
                                             if (screen.saveSuccessBlock)
                                                 screen.saveSuccessBlock(
                                                     mine, KQStatusTagModel::maskOf(mine, false));
                                             if (auto navigation = screen.navigationController())
                                                 navigation->popViewControllerAnimated(true);
                                         });
}

// The pointer leads into data_ and goes stale once that section changes, so callers must copy the
// tag before they erase or insert there. With three tags in section 0, item 2 is found and item 3
// gives null. Negative values are tested before the casts, which would turn them into huge
// indexes.
const KQStatusTagModel* KQTagsManageViewController::tagAt(const ui::IndexPath& indexPath) const {
    if (indexPath.section < 0 || size_t(indexPath.section) >= data_.size()) return nullptr;
    const auto& section = data_[size_t(indexPath.section)];
    if (indexPath.item() < 0 || size_t(indexPath.item()) >= section.size()) return nullptr;
    return &section[size_t(indexPath.item())];
}

// --- Sections

int KQTagsManageViewController::numberOfSectionsInCollectionView(ui::CollectionView&) {
    return static_cast<int>(data_.size());
}

int KQTagsManageViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int section) {
    return section >= 0 && size_t(section) < data_.size() ? static_cast<int>(data_[size_t(section)].size())
                                                          : 0;
}

std::shared_ptr<ui::CollectionViewCell> KQTagsManageViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQTagCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(KQTagCell::kReuseIdentifier, indexPath));
    const auto* tag = tagAt(indexPath);
    // An index path without a tag still gets a cell, left as it was dequeued.
    if (!cell || !tag) return cell;
    // Both outcomes set a colour explicitly, since a reused cell may still carry the grey of a
    // forced tag.
    const bool forced = tag->isForced();
    cell->contentView()->setBackgroundColor(forced ? ui::Color::rgb255(238, 238, 238) : ui::Color::clear());
    cell->contentView()->layer().borderWidth = 0.5;
    cell->contentView()->layer().borderColor = ui::Color::rgb255(204, 204, 204);
    cell->contentView()->layer().cornerRadius = 4;
    if (auto label = cell->textLabel()) {
        label->setText(tag->TagName);
        label->setTextColor(forced ? ui::Color::rgb255(153, 153, 153) : ui::Color::rgb255(92, 96, 97));
    }
    if (auto line = cell->underline()) line->setHidden(true);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView>
KQTagsManageViewController::collectionViewViewForSupplementaryElementOfKindAtIndexPath(
    ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) {
    if (kind != ui::kCollectionElementKindSectionHeader) return nullptr;
    auto head = std::dynamic_pointer_cast<KQTagHead>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, KQTagHead::kReuseIdentifier, indexPath));
    if (!head) return head;
    const bool mine = indexPath.section == kMine;
    if (auto title = head->titleLabel.lock()) title->setText(mine ? kMineTitle : kOthersTitle);
    // Set for both sections, because a reused header may come from the other one.
    if (auto prompt = head->promptLabel.lock()) prompt->setHidden(!mine);
    if (auto edit = head->editBtn.lock()) {
        edit->setHidden(true);
        edit->setSelected(isEditStatus);
    }
    return head;
}

// --- Moving

void KQTagsManageViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                                        const ui::IndexPath& indexPath) {
    const auto* tag = tagAt(indexPath);
    // Forced tags are locked in the user's section alone; in the other section a tap moves any
    // tag.
    if (!tag || (indexPath.section == kMine && tag->isForced())) return;
    const int other = indexPath.section == kMine ? kOthers : kMine;
    auto& from = data_[size_t(indexPath.section)];
    auto& to = data_[size_t(other)];
    // The copy must come before the erase: tag points into from, and after the erase it would no
    // longer lead to the tapped tag.
    to.push_back(*tag);
    from.erase(from.begin() + indexPath.item());
    // The data already holds the result when the view is told, so its counts agree with the delete
    // and the insert. With 5 and 3 tags, a tap in the first section makes 4 and 4, and the new
    // item is inserted at index 3.
    collectionView.performBatchUpdates(
        [&] {
            collectionView.deleteItemsAtIndexPaths({indexPath});
            collectionView.insertItemsAtIndexPaths({ui::IndexPath::forItem(int(to.size()) - 1, other)});
        },
        nullptr);
}

// The same rule as for a tap, so a tag that cannot be tapped away cannot be dragged away either.
bool KQTagsManageViewController::collectionViewCanMoveItemAtIndexPath(ui::CollectionView&,
                                                                      const ui::IndexPath& indexPath) {
    const auto* tag = tagAt(indexPath);
    return tag && (indexPath.section == kOthers || !tag->isForced());
}

// The target must be a place where an unforced tag of the user's section sits now. With one forced
// tag and three others, items 1 to 3 accept a drop, while 0 and the place after the last do not; a
// tap is what appends.
bool KQTagsManageViewController::collectionViewItemAtIndexPathCanMoveToIndexPath(ui::CollectionView&,
                                                                                 const ui::IndexPath&,
                                                                                 const ui::IndexPath& to) {
    const auto* tag = tagAt(to);
    return to.section == kMine && tag && !tag->isForced();
}

// Changes data_ alone and makes no call on the collection view.
void KQTagsManageViewController::collectionViewMoveItemAtIndexPathToIndexPath(ui::CollectionView&,
                                                                              const ui::IndexPath& from,
                                                                              const ui::IndexPath& to) {
    const auto* tag = tagAt(from);
    // Both ends are checked before anything is erased, so a bad target cannot lose the tag.
    if (!tag || to.section < 0 || size_t(to.section) >= data_.size()) return;
    // A copy, because the erase below invalidates the pointer.
    const KQStatusTagModel moved = *tag;
    auto& source = data_[size_t(from.section)];
    source.erase(source.begin() + from.item());
    auto& target = data_[size_t(to.section)];
    // The index counts places after the removal. Moving item 1 of A, B, C, D to 3 leaves A, C, D
    // and then gives A, C, D, B; a larger index is cut to the end.
    target.insert(target.begin() + std::min<long>(to.item(), long(target.size())), moved);
}
