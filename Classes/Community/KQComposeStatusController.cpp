/*
 * Runs the screen for writing a new status: it lays out the text, link, tag, photo and mention
 * controls, collects the choices and uploads them. Text and link are read from their fields on
 * sending, tags and photos are kept in members, and the chosen mentions live in the slot buttons
 * themselves. send checks the input, builds the headers and leaves the photo encoding to
 * makeParts. When the answer arrives, the send timestamp is updated and an alert appears, whose
 * button leaves the screen.
 */
#include "Classes/Community/KQComposeStatusController.h"

#include <nlohmann/json.hpp>

#include "Classes/Community/KQRemindFansModel.h"
#include "Classes/Community/StatusUtil.h"
#include "Classes/Kit/categories/UIImage+Extension.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Text.h"
#include "platform/device/PhotoPickerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

namespace {

constexpr double kComposeMargin = 10;
constexpr double kComposeSlotSide = 30;
constexpr double kComposePhotoSide = 60;

// The upload's parts, StatusPhoto0 onwards, scaled and encoded; run on the global queue.
std::vector<net::FilePart> composedPhotoParts(const std::vector<device::PhotoAsset>& photos,
                                              const std::vector<std::string>& names) {
    std::vector<net::FilePart> parts;
    // Photos and names are matched by index, so the shorter list sets the limit.
    for (size_t i = 0; i < photos.size() && i < names.size(); ++i) {
        auto image = device::PhotoLibrary::image(photos[i]);
        // A photo that cannot be loaded, scaled or encoded is left out and the rest still go. Part
        // names keep the photo's own index: if the second of three fails, StatusPhoto0 and
        // StatusPhoto2 are sent.
        if (!image) continue;
        auto scaled = Extension::imageByScalingForWidth(*image, KQComposeStatusController::kPhotoWidth);
        auto jpeg = scaled ? scaled->jpegData(KQComposeStatusController::kJpegQuality) : std::nullopt;
        if (!jpeg) continue;
        parts.push_back({base::text::format("StatusPhoto%zu", i), names[i], "image/jpeg", std::move(*jpeg)});
    }
    return parts;
}

}  // namespace

std::string KQComposeStatusController::contentText(const std::string& text, const std::string& link) {
    if (link.empty()) return text;
    const std::string address = link.find("://") == std::string::npos ? "http://" + link : link;
    return text + "\u3000[ " + address + " ]";
}

void KQComposeStatusController::viewDidLoad() {
    setTitle(kTitle);
    auto self = std::static_pointer_cast<KQComposeStatusController>(shared_from_this());
    StatusUtil::addSendButton(*this, KQFormControls::action(*this, &KQComposeStatusController::send));

    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const double width = root->bounds().width();
    auto [text, counter] = StatusUtil::addWritingField(*root, kPlaceholder, "charaCount",
                                                       std::static_pointer_cast<ui::TextViewDelegate>(self));
    placeHolderTextView = text;
    charaCount = counter;
    // y is the running top of the next row; each block below adds its own height plus the margin,
    // so a row can be inserted without touching the later ones.
    double y = StatusUtil::kWritingFieldHeight + kComposeMargin;

    auto link =
        std::make_shared<ui::TextField>(ui::Rect::make(kComposeMargin, y, width - 2 * kComposeMargin, 30));
    link->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    link->borderStyle = ui::TextBorderStyle::RoundedRect;
    link->font = ui::Font::systemFont(StatusUtil::kWritingFontSize);
    link->setPlaceholder(std::string("链接（可不填）"));
    link->setAccessibilityLabel("url");
    root->addSubview(link);
    url = link;
    y += 30 + kComposeMargin;

    auto tags =
        std::make_shared<ui::Label>(ui::Rect::make(kComposeMargin, y, width - 2 * kComposeMargin, 24));
    tags->setFont(ui::Font::systemFont(14));
    tags->setAccessibilityLabel("tagNames");
    root->addSubview(tags);
    tagNames = tags;
    StatusUtil::addTagsButton(*root, tags->frame(), [this] { selectTags(); });
    y += 24 + kComposeMargin;

    for (size_t i = 0; i < kPhotoSlots; ++i) {
        // Five slots a row, 64 points apart: slot 6 has column 1 and row 1, so it sits at x = 10 +
        // 64 = 74 and 64 below the first row.
        const double x = kComposeMargin + double(i % 5) * (kComposePhotoSide + 4);
        auto slot = std::make_shared<ui::Button>(ui::Rect::make(
            x, y + double(i / 5) * (kComposePhotoSide + 4), kComposePhotoSide, kComposePhotoSide));
        slot->setAccessibilityLabel("PhotoBtn" + std::to_string(i));
        // Under the picked photo, so that an empty slot says it takes one.
        slot->setBackgroundImage(ui::Image::named(kPhotoHintImage));
        slot->addTarget(this, ui::ControlEventTouchUpInside,
                        [run = KQFormControls::action(*this, &KQComposeStatusController::choosePhoto)](
                            ui::Control&) { run(); });
        root->addSubview(slot);
        PhotoBtn.push_back(slot);
    }
    // Two rows are always reserved, 2 * 64 + 10 = 138 points, which is room for ten slots. More
    // slots than that would run into the mentions below.
    y += 2 * (kComposePhotoSide + 4) + kComposeMargin;

    for (size_t i = 0; i < StatusUtil::kMentionSlots; ++i) {
        auto slot = StatusUtil::makeMentionSlot(
            ui::Rect::make(kComposeMargin + double(i) * (kComposeSlotSide + 4), y, kComposeSlotSide,
                           kComposeSlotSide),
            i);
        // Any slot opens the chooser, which refills them all.
        slot->addTarget(this, ui::ControlEventTouchUpInside,
                        KQFormControls::action(*this, &KQComposeStatusController::chooseReminderFrom));
        root->addSubview(slot);
        iconBtn.push_back(slot);
    }
    // A tap outside the fields closes the keyboard through finishInput.
    KQFormControls::endEditingOnTap(*this,
                                    KQFormControls::action(*this, &KQComposeStatusController::finishInput));
}

void KQComposeStatusController::textViewDidChange(ui::TextView&) {
    auto text = placeHolderTextView.lock();
    auto counter = charaCount.lock();
    if (text && counter) StatusUtil::limitText(*text, *counter);
}

void KQComposeStatusController::choosePhoto() {
    std::weak_ptr<KQComposeStatusController> weakSelf =
        std::static_pointer_cast<KQComposeStatusController>(shared_from_this());
    // The present photos go in as the selection, because the picker's answer replaces the whole
    // list in setPhotos rather than adding to it.
    device::PhotoPickerViewController::MultipleSelection selection{
        .minimumCount = 1, .maximumCount = int(kPhotoSlots), .selected = photosArray_};
    // Weak, so that a picker answering after the screen has gone does nothing and does not keep it
    // alive.
    selection.didSelectAssets = [weakSelf](std::vector<device::PhotoAsset> chosen) {
        if (auto self = weakSelf.lock()) self->setPhotos(std::move(chosen));
    };
    device::PhotoPickerViewController::presentFrom(shared_from_this(), std::move(selection));
}

// Replaces photos, file names and slot pictures together, and drops whatever exceeds kPhotoSlots.
// The names must stay index for index with photosArray_, since the upload pairs them that way.
void KQComposeStatusController::setPhotos(std::vector<device::PhotoAsset> assets) {
    if (assets.size() > kPhotoSlots) assets.resize(kPhotoSlots);
    photosArray_ = std::move(assets);
    nameMutableArr_.clear();
    // Every slot is emptied first: going from four photos to two would otherwise leave old
    // pictures in the last two slots. An emptied slot shows its background hint again.
    for (const auto& slot : PhotoBtn) slot->setImage(nullptr);
    for (size_t i = 0; i < photosArray_.size(); ++i) {
        // A thumbnail is larger than its slot: it is cut to the slot's square.
        auto thumbnail = i < PhotoBtn.size() ? device::PhotoLibrary::thumbnail(photosArray_[i]) : nullptr;
        if (thumbnail)
            PhotoBtn[i]->setImage(
                thumbnail->scaledToFillAndCropped({kComposePhotoSide, kComposePhotoSide}, 2));
        // Added even when there is no thumbnail, so the names never fall out of step with the
        // photos.
        nameMutableArr_.push_back(base::text::format("status%zu.jpeg", i));
    }
}

// The mask is what gets sent and the names are only for display, so both have to come from the
// same choice.
void KQComposeStatusController::setTags(int64_t mask, const std::string& names) {
    tagsId_ = mask;
    if (auto label = tagNames.lock()) label->setText(names);
}

// The slots are the only store of the mentions: send reads the user ids back from iconBtn, so
// filling them is all that is needed.
void KQComposeStatusController::setMentions(const std::vector<KQRemindFansModel>& chosen) {
    StatusUtil::fillMentionSlots(iconBtn, chosen);
}

void KQComposeStatusController::selectTags() {
    // The current mask goes along with the request for a new one. The cast relies on the callback
    // being given the same screen that is passed in here.
    StatusUtil::chooseTags(*this, tagsId_,
                           [](ui::ViewController& screen, int64_t mask, const std::string& names) {
                               static_cast<KQComposeStatusController&>(screen).setTags(mask, names);
                           });
}

void KQComposeStatusController::chooseReminder() {
    // Passes the slots themselves, as they hold the current mentions.
    StatusUtil::chooseReminder(*this, iconBtn);
}

void KQComposeStatusController::chooseReminderFrom(ui::Button&) {
    chooseReminder();
}

void KQComposeStatusController::finishInput() {
    view()->endEditing(true);
}

// The checks run from what the user can correct, missing text and then a missing tag, to a send
// already running and the wait between statuses. The first two show an error; the last two just
// return here.
void KQComposeStatusController::send() {
    const std::string text = textOf(placeHolderTextView.lock());
    if (text.empty()) {
        KQProgressHUD::showError(kNoTextText);
        return;
    }
    // A mask of 0 means no tag has been chosen.
    if (tagsId_ == 0) {
        KQProgressHUD::showError(kNoTagText);
        return;
    }
    if (isSending()) return;
    if (!StatusUtil::shareInstance().canSendStatus()) return;

    auto link = url.lock();
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("DynamicContent", contentText(text, link ? link->text() : std::string()));
    headers.emplace_back("BeRemindUserId", StatusUtil::beRemindUserId(iconBtn));
    // The cast matches %lld on platforms where int64_t is long rather than long long.
    headers.emplace_back("DynamicTagId", base::text::format("%lld", static_cast<long long>(tagsId_)));
    KQRequest request{KQService::Community, "CommunityContacts", kAction, std::move(headers)};
    // The lists are captured by copy, so the encoding works on the photos as they were when send
    // was called, whatever the screen's members hold later.
    request.makeParts = [photos = photosArray_, names = nameMutableArr_] {
        return composedPhotoParts(photos, names);
    };
    request.busyText = kBusyText;
    request.oneAtATime = "";
    // The upload holds the screen until it ends: a status posted after its screen was left
    // still says so and starts the wait.
    auto self = std::static_pointer_cast<KQComposeStatusController>(shared_from_this());
    (void)KQBackendRequest::sendOutlivingAccepted(*this, std::move(request), [self](const nlohmann::json&) {
        // The timestamp is updated on the answer, not when the request leaves, so a request that
        // never gets here does not start the wait.
        StatusUtil::shareInstance().updateLastSendStatusTimestamp();
        ui::AlertView::make(kAlertTitle, kSentText, std::weak_ptr<ui::AlertViewDelegate>(self), kAlertButton)
            ->show();
    });
}

// Asks the request layer by screen and action instead of keeping a flag, so there is nothing to
// reset when a send ends.
bool KQComposeStatusController::isSending() const {
    return KQBackendRequest::isRunning(*this, kAction);
}

// Reached from the alert shown after sending, whichever button index is reported. A screen that is
// no longer in a navigation controller has nothing to pop.
void KQComposeStatusController::clickedButtonAtIndex(ui::AlertView&, int) {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
