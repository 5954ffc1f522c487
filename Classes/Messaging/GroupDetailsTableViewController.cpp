/*
 * Shows a group's details as a static table and lets the owner edit them, while other members read
 * them and can leave. The view is built first and a request then fills it; the loaded record stays
 * in a model that later changes are written to and passed on to the shared chat data. The owner
 * test decides what can be edited, which question the red button asks and which request it sends.
 * Saving, changing the portrait and leaving are separate requests, each applying its lasting
 * effects once it succeeds. The row order in the builder must match the row constants used for
 * taps.
 */
#include "Classes/Messaging/GroupDetailsTableViewController.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "Classes/Kit/categories/UIButton+KQLoadeRemoteImage.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/GroupMemberCollectionViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "im/client/VXIMClient.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace {

constexpr double kDetailsRowHeight = 44;
constexpr double kDetailsHeadRowHeight = 84;
constexpr double kDetailsMembersRowHeight = 64;
constexpr double kDetailsCreatorRowHeight = 56;
constexpr double kDetailsInfoRowHeight = 110;
// Holds the red button from 20 to 64 and the report button from 76 to 112, with 18 points left
// below.
constexpr double kDetailsFooterHeight = 130;
constexpr double kDetailsHeadPortrait = 64;
constexpr double kDetailsPreviewSide = 40;
constexpr double kDetailsPreviewGap = 8;
constexpr double kDetailsCreatorPortrait = 36;
// Just past the captions, which start at 15 and are 80 wide.
constexpr double kDetailsValueLeft = 95;
constexpr const char* kDetailsReportFrom = "1";
constexpr const char* kDetailsBusyText = "正在操作";

const ui::Color& detailsGrey() {
    static const ui::Color grey = ui::Color::rgb255(130, 130, 130);
    return grey;
}

// A row with its caption at the left; its value goes at kDetailsValueLeft.
std::shared_ptr<ui::TableViewCell> detailsRow(const std::string& caption, double height) {
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setFrame(ui::Rect::make(0, 0, 375, height));
    // The caption is centred by the row's height: 44 gives a top of 11, and the 110-point
    // introduction row gives 44.
    KQFormControls::label(*cell->contentView(), "", ui::Rect::make(15, (height - 22) / 2, 80, 22), 15,
                          ui::Color::black())
        ->setText(caption);
    return cell;
}

// A one-line text of the page: borderless, editable only where the owner may change it.
std::shared_ptr<ui::TextField> detailsField(ui::View& parent, const std::string& outlet,
                                            const ui::Rect& frame) {
    auto field = KQFormControls::field(parent, outlet, frame, "");
    field->borderStyle = ui::TextBorderStyle::None;
    field->font = ui::Font::systemFont(15);
    return field;
}

// Takes the radius from the current width, so the view must have its final size by then, and it
// must be square to become a circle: a 64-point portrait gets a radius of 32.
void clipToCircle(ui::View& view) {
    view.layer().cornerRadius = view.bounds().width() / 2;
    view.setClipsToBounds(true);
}

// A portrait shown by a button: the picture fills the button, whatever its size.
std::shared_ptr<ui::Button> portraitButton(const ui::Rect& frame, const std::string& outlet) {
    auto button = ui::Button::make(ui::ButtonType::Custom, frame);
    button->setAccessibilityLabel(outlet);
    button->setBackgroundColor(ui::Color::groupTableViewBackground());
    // Both alignments are set to fill so that the image view takes the button's whole area; the
    // content mode then scales the picture to cover it without distortion.
    button->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Fill;
    button->contentVerticalAlignment = ui::ControlContentVerticalAlignment::Fill;
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
    return button;
}

// The group is named in a header beside the account's own. The load, the save, the portrait upload
// and leaving all start from this list, and the save appends its new values to it.
KQRequestHeaders groupDetailsHeaders(const std::string& groupId) {
    auto headers = ContactsRequests::accountHeaders();
    headers.emplace_back("groupId", groupId);
    return headers;
}

}  // namespace

GroupDetailsTableViewController::GroupDetailsTableViewController()
    : ui::TableViewController(ui::TableViewStyle::Grouped) {}

// An absent standing counts as not the owner. atoi gives 0 for text without a leading number, so
// such a value is not taken for the owner either.
bool GroupDetailsTableViewController::isOwner() const {
    return purview && std::atoi(purview->c_str()) == 100;
}

void GroupDetailsTableViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle("群详情");
    // Rows and footer come first: everything below, and the answer to the load, writes to the
    // views they create.
    buildRows();
    buildFooter();
    // Portrait slots stay hidden until an answer says how many members there are to show.
    for (const auto& slot : memberImgBtn_) {
        slot->setHidden(true);
        clipToCircle(*slot);
    }
    clipToCircle(*HeadImgBtn_);
    clipToCircle(*createImgView_);
    if (isOwner()) {
        // The page holds this button through its navigation item, so a strong capture would form a
        // cycle and keep the page alive. The weak one is locked at the tap.
        auto save = ui::BarButtonItem::withTitle("保存", [weak = weak_from_this()](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<GroupDetailsTableViewController>(weak.lock()))
                self->saveBtnClick();
        });
        save->tintColor = ui::Color::white();
        navigationItem().rightBarButtonItems = {save};
    } else {
        // The rows are built as the owner needs them, and this branch takes the editing away: no
        // class choice, no typing, and the quit title in place of the dismiss title. Something
        // newly editable in the builders needs its counterpart here.
        typeCell_->setAccessoryType(ui::TableViewCellAccessoryType::None);
        typeCell_->setUserInteractionEnabled(false);
        nameText_->setEnabled(false);
        typeText_->setEnabled(false);
        infoText_->setEditable(false);
        infoText_->setBackgroundColor(ui::Color::white());
        outBtn_->setTitle(kQuitTitle);
    }
    // Comes last so that the answer finds the finished page.
    loadData();
}

void GroupDetailsTableViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // The flag is cleared when a group is shown, so a reload that fails leaves it set and the next
    // appearance tries again.
    if (needRefresh) loadData();
}

void GroupDetailsTableViewController::buildRows() {
    const double width = tableView()->bounds().width();
    // Cells are appended in order and that order is their row index. The tap handler switches on
    // the row constants, so inserting or moving a row here means changing those as well.
    addStaticSection();

    // Row 0: portrait, name and id.
    auto head = addStaticCell(std::make_shared<ui::TableViewCell>(), kDetailsHeadRowHeight);
    head->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto& headContent = *head->contentView();
    // Centred in the 84-point row, 10 points from the top and from the bottom.
    HeadImgBtn_ = portraitButton(ui::Rect::make(15, (kDetailsHeadRowHeight - kDetailsHeadPortrait) / 2,
                                                kDetailsHeadPortrait, kDetailsHeadPortrait),
                                 "HeadImgBtn");
    HeadImgBtn_->addTarget(
        this, ui::ControlEventTouchUpInside,
        [action = KQFormControls::action(*this, &GroupDetailsTableViewController::changeGroupIcon)](
            ui::Control&) { action(); });
    headContent.addSubview(HeadImgBtn_);
    // 15 + 64 + 12 puts the texts at 91; in a 375-point table they are 269 wide and end 15 before
    // the edge.
    const double textLeft = 15 + kDetailsHeadPortrait + 12;
    nameText_ =
        detailsField(headContent, "nameText", ui::Rect::make(textLeft, 12, width - textLeft - 15, 30));
    nameText_->setPlaceholder("群名称");
    IDText_ = detailsField(headContent, "IDText", ui::Rect::make(textLeft, 44, width - textLeft - 15, 26));
    IDText_->font = ui::Font::systemFont(13);
    IDText_->textColor = detailsGrey();
    // Disabled for the owner too: the id is shown but is not among the values that can be saved.
    IDText_->setEnabled(false);

    // Row 1: the members' portraits, opening the member grid.
    auto members = addStaticCell(detailsRow("群成员", kDetailsMembersRowHeight), kDetailsMembersRowHeight);
    members->selectionStyle = ui::TableViewCellSelectionStyle::Default;
    members->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // The slots are made once and reused by each load. They advance by 48 points, the 40-point
    // side and a gap of 8: the first starts at 95, the second at 143.
    for (std::size_t i = 0; i < kPreviewSlots; ++i) {
        const double x =
            kDetailsValueLeft + static_cast<double>(i) * (kDetailsPreviewSide + kDetailsPreviewGap);
        auto slot = portraitButton(ui::Rect::make(x, (kDetailsMembersRowHeight - kDetailsPreviewSide) / 2,
                                                  kDetailsPreviewSide, kDetailsPreviewSide),
                                   "memberImgBtn");
        members->contentView()->addSubview(slot);
        memberImgBtn_.push_back(slot);
    }

    // Row 2: the industry class.
    typeCell_ = addStaticCell(detailsRow("群类别", kDetailsRowHeight), kDetailsRowHeight);
    typeCell_->selectionStyle = ui::TableViewCellSelectionStyle::Default;
    typeCell_->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // Stops 40 points before the edge to keep clear of the disclosure arrow.
    typeText_ = detailsField(*typeCell_->contentView(), "typeText",
                             ui::Rect::make(kDetailsValueLeft, 7, width - kDetailsValueLeft - 40, 30));
    // Chosen from the class list, never typed: touches go to the row.
    typeText_->setUserInteractionEnabled(false);

    // Rows 3 and 4: the count and the creation date.
    auto count = addStaticCell(detailsRow("群人数", kDetailsRowHeight), kDetailsRowHeight);
    countLab_ = KQFormControls::label(
        *count->contentView(), "countLab",
        ui::Rect::make(kDetailsValueLeft, 11, width - kDetailsValueLeft - 15, 22), 15, detailsGrey());
    auto date = addStaticCell(detailsRow("创建时间", kDetailsRowHeight), kDetailsRowHeight);
    dateLab_ = KQFormControls::label(
        *date->contentView(), "dateLab",
        ui::Rect::make(kDetailsValueLeft, 11, width - kDetailsValueLeft - 15, 22), 15, detailsGrey());

    // Row 5: the creator, opening the creator's details.
    auto creator = addStaticCell(detailsRow("群主", kDetailsCreatorRowHeight), kDetailsCreatorRowHeight);
    creator->selectionStyle = ui::TableViewCellSelectionStyle::Default;
    creator->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    createImgView_ = std::make_shared<ui::ImageView>();
    createImgView_->setAccessibilityLabel("createImgView");
    createImgView_->setFrame(ui::Rect::make(kDetailsValueLeft,
                                            (kDetailsCreatorRowHeight - kDetailsCreatorPortrait) / 2,
                                            kDetailsCreatorPortrait, kDetailsCreatorPortrait));
    createImgView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    createImgView_->setBackgroundColor(ui::Color::groupTableViewBackground());
    creator->contentView()->addSubview(createImgView_);
    // 95 + 36 + 10 places the creator's name at 141, clear of the portrait.
    const double nameLeft = kDetailsValueLeft + kDetailsCreatorPortrait + 10;
    createLab_ = KQFormControls::label(
        *creator->contentView(), "createLab",
        ui::Rect::make(nameLeft, (kDetailsCreatorRowHeight - 22) / 2, width - nameLeft - 40, 22), 15,
        ui::Color::black());

    // Row 6: the introduction.
    auto info = addStaticCell(detailsRow("群简介", kDetailsInfoRowHeight), kDetailsInfoRowHeight);
    // Starts at 90, five points left of the other values, and ends 15 before the edge: in a
    // 375-point table it is 270 wide.
    infoText_ = std::make_shared<ui::TextView>(
        ui::Rect::make(kDetailsValueLeft - 5, 6, width - kDetailsValueLeft - 10, kDetailsInfoRowHeight - 12));
    infoText_->setAccessibilityLabel("infoText");
    infoText_->font = ui::Font::systemFont(15);
    infoText_->textColor = detailsGrey();
    // The grey ground sets the editable text apart; viewDidLoad turns it white where the text is
    // read-only.
    infoText_->setBackgroundColor(ui::Color::groupTableViewBackground());
    info->contentView()->addSubview(infoText_);
}

void GroupDetailsTableViewController::buildFooter() {
    auto table = tableView();
    const double width = table->bounds().width();
    auto footer = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kDetailsFooterHeight));
    outBtn_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(15, 20, width - 30, 44));
    outBtn_->setAccessibilityLabel("outBtn");
    // The title for the owner; viewDidLoad replaces it for other members, so the footer has to be
    // built before that.
    outBtn_->setTitle(kDismissTitle);
    outBtn_->setTitleColor(ui::Color::white());
    outBtn_->titleLabel()->setFont(ui::Font::systemFont(16));
    outBtn_->setBackgroundColor(ui::Color::rgb255(230, 67, 64));
    outBtn_->layer().cornerRadius = 4;
    outBtn_->addTarget(
        this, ui::ControlEventTouchUpInside,
        [action = KQFormControls::action(*this, &GroupDetailsTableViewController::outBtnClick)](
            ui::Control&) { action(); });
    footer->addSubview(outBtn_);
    // The report button is offered to the owner and to members alike.
    reportBtn_ = KQFormControls::button(
        *footer, "reportBtn", ui::Rect::make(15, 76, width - 30, 36), "举报该群",
        KQFormControls::action(*this, &GroupDetailsTableViewController::reportBtnClick));
    reportBtn_->setTitleColor(detailsGrey());
    reportBtn_->titleLabel()->setFont(ui::Font::systemFont(14));
    table->setTableFooterView(footer);
}

void GroupDetailsTableViewController::loadData() {
    // Sent once when the view loads and again on an appearance with the refresh flag set. The
    // group id is read at the moment of sending.
    KQRequest request{KQService::Contacts, ContactsRequests::kController, "GetChatGroupInfo",
                      groupDetailsHeaders(ID)};
    request.busyText = kLoadingText;
    // Only an accepted answer changes the page; the HUD goes whatever comes.
    (void)KQBackendRequest::sendAccepted(
        *this, std::move(request),
        [](GroupDetailsTableViewController& page, const nlohmann::json& envelope) {
            const auto rows = ContactsRequests::rowsOf(envelope);
            // The first row is the group. An accepted answer without rows leaves the page as it
            // was, and saving stays blocked if nothing was loaded earlier.
            if (!rows.empty()) page.showGroup(*rows.front());
        },
        {.showRefusal = false});
}

void GroupDetailsTableViewController::showGroup(const nlohmann::json& row) {
    // The whole record is kept, not just what the page displays: a save or a new portrait changes
    // a few fields and hands the complete model to the shared chat data.
    groupModel_ = base::recordFromJson<GroupModel>(row);
    nameText_->setText(KQBackendRequest::text(row, "GroupName"));
    IDText_->setText(KQBackendRequest::text(row, "GroupId"));
    KQLoadeRemoteImage::kq_setPortraitWithURLString(
        *HeadImgBtn_, KQBackendRequest::text(row, "GroupHeadPath"), ui::ImageBox(HeadImgBtn_->frame().size),
        ui::ControlStateNormal, KQLoadeRemoteImage::PictureOf::Group);
    // A reload may bring fewer members than before. With three shown and two in the new answer,
    // the third slot would otherwise keep the portrait of someone no longer listed.
    for (const auto& slot : memberImgBtn_) slot->setHidden(true);
    if (auto items = row.find("GroupItems"); items != row.end() && items->is_array()) {
        // Stops at whichever is shorter, the list or the slots, so further members get no preview.
        // An item that is not an object still takes its slot, with an empty picture path.
        for (std::size_t i = 0; i < items->size() && i < memberImgBtn_.size(); ++i) {
            const auto& slot = memberImgBtn_[i];
            const auto& item = (*items)[i];
            KQLoadeRemoteImage::kq_setPortraitWithURLString(
                *slot, item.is_object() ? KQBackendRequest::text(item, "Path") : std::string(),
                ui::ImageBox(slot->frame().size), ui::ControlStateNormal);
            slot->setHidden(false);
            // A tap on a portrait is a tap on the row.
            slot->setUserInteractionEnabled(false);
        }
    }
    typeText_->setText(KQBackendRequest::text(row, "Category"));
    // Current count and limit as one text, so 12 members of 200 read "12/200".
    countLab_->setText(KQBackendRequest::text(row, "ItemCount") + "/" +
                       KQBackendRequest::text(row, "TotalCount"));
    dateLab_->setText(KQBackendRequest::text(row, "CreateDateTime"));
    KQLoadeRemoteImage::kq_setPortraitWithURLString(*createImgView_, KQBackendRequest::text(row, "HeadPath"),
                                                    ui::ImageBox(createImgView_->frame().size));
    createLab_->setText(KQBackendRequest::text(row, "CreateByName"));
    infoText_->setText(KQBackendRequest::text(row, "Info"));
    // Needed later by the member grid and by the creator's row, both of which pass it on.
    createID = KQBackendRequest::text(row, "CreateById");
    needRefresh = false;
    // Unlocks saving: from here on the fields hold the group's own values.
    groupLoaded_ = true;
}

// A field that does not exist counts as empty text.
std::string GroupDetailsTableViewController::fieldText(const std::shared_ptr<ui::TextField>& field) const {
    return field ? field->text() : std::string();
}

void GroupDetailsTableViewController::saveBtnClick() {
    // Ends any typing before the fields are read.
    view()->endEditing(true);
    // Before an accepted load the fields hold nothing of the group: sent as they stand, they
    // would wipe its name, class and introduction for every member.
    if (!groupLoaded_) return;
    // The texts are copied now because the answer arrives later. The handler has to store what was
    // sent, even if the user has typed something else in the meantime.
    const std::string name = fieldText(nameText_);
    const std::string category = fieldText(typeText_);
    const std::string info = infoText_->text();
    auto headers = groupDetailsHeaders(ID);
    headers.emplace_back("newGroupName", name);
    headers.emplace_back("category", category);
    headers.emplace_back("info", info);
    KQRequest request{KQService::Contacts, ContactsRequests::kController, "RefreshVexaroGroup",
                      std::move(headers)};
    request.busyText = kDetailsBusyText;
    request.oneAtATime = "";
    (void)KQBackendRequest::sendAccepted(
        *this, std::move(request),
        [name, category, info](GroupDetailsTableViewController& page, const nlohmann::json&) {
            KQProgressHUD::showSuccess(kDoneText);
            // The model changes after acceptance, so a refused save leaves it with the values the
            // backend last gave. Fields not edited here keep what the load brought, and the shared
            // data receives the full record.
            page.groupModel_.GroupName = name;
            page.groupModel_.Category = category;
            page.groupModel_.Info = info;
            ChatDataSource::shareInstance().updateChatDataWithGroupModel(page.groupModel_);
        });
}

void GroupDetailsTableViewController::changeGroupIcon() {
    // The portrait is a button for members as well, so the owner check has to be made at the tap.
    if (!isOwner()) return;
    // Made at the first tap and kept for later ones. The page owns the chooser and the chooser
    // holds the callback, so the callback refers to the page weakly to avoid a cycle.
    if (!chooser_) {
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        chooser_ =
            KQPhotoChooser::make(*this, [weak](std::shared_ptr<const ui::Image> image, const std::string&) {
                if (auto self = std::static_pointer_cast<GroupDetailsTableViewController>(weak.lock()))
                    self->savePortrait(std::move(image), KQPhotoChooser::iconName());
            });
    }
    chooser_->open();
}

void GroupDetailsTableViewController::savePortrait(std::shared_ptr<const ui::Image> image,
                                                   const std::string& name) {
    // Without an image there is nothing to send, and the portrait shown stays.
    if (!image) return;
    // The old picture must be fetched before the new one is set, since it is what a failed upload
    // puts back. The new one is shown at once, without waiting for the upload.
    auto former = HeadImgBtn_->imageForState(ui::ControlStateNormal);
    HeadImgBtn_->setImage(image, ui::ControlStateNormal);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    KQPortraitUpload::upload(
        *this, image, name, {KQService::Contacts, ContactsRequests::kController, groupDetailsHeaders(ID)},
        [weak](const nlohmann::json& envelope) {
            auto self = std::static_pointer_cast<GroupDetailsTableViewController>(weak.lock());
            if (!self) return;
            // The model takes the path from the answer, and the shared data is then updated with
            // the whole record. If the page has gone by then, the early return above skips both.
            self->groupModel_.GroupHeadPath = KQBackendRequest::text(envelope, "HeadPortraitPath");
            ChatDataSource::shareInstance().updateChatDataWithGroupModel(self->groupModel_);
        },
        // The group keeps its portrait, and the page shows it again.
        [weak, image, former] {
            auto self = std::static_pointer_cast<GroupDetailsTableViewController>(weak.lock());
            // Puts the old picture back just when the button still shows the one that failed. If A
            // was replaced by B and then by C, a late failure of B finds C on the button and
            // leaves it there.
            if (self && self->HeadImgBtn_->imageForState(ui::ControlStateNormal) == image)
                self->HeadImgBtn_->setImage(former, ui::ControlStateNormal);
        });
}

// Changes the text and nothing else; the new class reaches the backend with the next save.
void GroupDetailsTableViewController::returnTypeName(const std::string& name) {
    typeText_->setText(name);
}

void GroupDetailsTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto navigation = navigationController();
    // Each destination is pushed, so without a navigation controller a tap does no more than clear
    // the highlight.
    if (!navigation) return;
    // The row alone decides, which works because the builder adds a single section.
    switch (indexPath.row) {
        case kMembersRow: {
            auto grid =
                chatSceneAs<GroupMemberCollectionViewController>("GroupMemberCollectionViewController");
            if (!grid) return;
            // The grid gets its group, creator and standing before it is pushed. The creator's id
            // comes from the loaded record, so it depends on a load having succeeded.
            grid->ID = ID;
            grid->createID = createID;
            grid->purview = purview;
            // Gives the grid a reference back to this page.
            grid->superViewController =
                std::dynamic_pointer_cast<GroupDetailsTableViewController>(shared_from_this());
            navigation->pushViewController(grid, true);
            break;
        }
        case kTypeRow: {
            // A second guard: viewDidLoad already turns off touches on this row for anyone but the
            // owner.
            if (!isOwner()) return;
            auto chooser = std::make_shared<TypeTableViewController>();
            // This page is the chooser's delegate, with returnTypeName taking a class name into
            // the field.
            chooser->delegate =
                std::dynamic_pointer_cast<GroupDetailsTableViewController>(shared_from_this());
            chooser->setTitle(kChooserTitle);
            navigation->pushViewController(chooser, true);
            break;
        }
        case kCreatorRow: {
            auto page = chatSceneAs<PersonalDetailsPageViewController>("PersonalDetailsPageViewController");
            if (!page) return;
            // The creator's id goes both to the page, as the user to show, and to its report
            // record, which also names this group so that a report made there can be tied to it.
            page->clientUserId = createID;
            auto& record = page->model();
            record.userId = createID;
            record.reportFrom = kDetailsReportFrom;
            record.groupOrRoomId = ID;
            record.reportInfo = std::string();
            navigation->pushViewController(page, true);
            break;
        }
        default:
            break;
    }
}

void GroupDetailsTableViewController::outBtnClick() {
    // shared_from_this() yields a base type, so the pointer is first taken to this class and from
    // there to the delegate interface the alert expects.
    auto delegate = std::dynamic_pointer_cast<ui::AlertViewDelegate>(
        std::static_pointer_cast<GroupDetailsTableViewController>(shared_from_this()));
    // Nothing is sent yet: the question fits the user's standing, and the request waits for the
    // alert's answer.
    ui::AlertView::make("提示", isOwner() ? kDismissQuestion : kQuitQuestion, delegate, "取消", {"确定"})
        ->show();
}

void GroupDetailsTableViewController::clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    // Index 1 is the confirming button; the cancel button has index 0 and leaves the group as it
    // is.
    if (buttonIndex == 1) leaveGroup();
}

void GroupDetailsTableViewController::leaveGroup() {
    // The same owner test that chose the question chooses the action, so the user gets what was
    // confirmed: the owner dissolves the group, anyone else quits it.
    KQRequest request{KQService::Contacts, ContactsRequests::kController,
                      isOwner() ? "DismissVexaroGroup" : "QuitVexaroGroup", groupDetailsHeaders(ID)};
    request.busyText = kDetailsBusyText;
    request.oneAtATime = "";
    // The group is left whether the page is still there or not: its conversation goes anyway.
    (void)KQBackendRequest::sendOutlivingAccepted(
        *this, std::move(request), [weak = weak_from_this(), groupId = ID](const nlohmann::json&) {
            KQProgressHUD::showSuccess(kDoneText);
            // The conversation entry and its stored messages are removed by separate calls, both
            // under the group's id.
            auto& client = VXIMClient::sharedVXIMClient();
            (void)client.removeConversation(VXConversationTypeGroup, groupId);
            (void)client.clearMessages(VXConversationTypeGroup, groupId);
            // From here on the page is needed, and if it is gone the navigation is left alone. It
            // returns to the root and not one step back, because the page below may be the
            // conversation of the group just left.
            auto self = weak.lock();
            if (auto navigation = self ? self->navigationController() : nullptr)
                navigation->popToRootViewControllerAnimated(true);
        });
}

void GroupDetailsTableViewController::reportBtnClick() {
    // Sends the same origin value as the creator's report record, with the group itself as the
    // subject.
    ContactsRequests::reportGroupOrRoom(*this, kDetailsReportFrom, ID, "举报此群");
}
