/*
 * Fills one row of the conversation list: portrait, title, digest or draft, time, status icons and
 * unread bubble. setDataModel() wipes the reused cell, stores the row, shows what the loaders have
 * at hand and asks for the rest. Later loader answers arrive as notifications, are reduced to a
 * LoadedRecord, cross to the main queue and are applied only if the row shown by then still waits
 * for that id. Discussions take a separate path through onDiscussion(). An answer that is applied
 * ends with setAutoLayout(), because new texts change the labels' widths.
 */
#include "im/kit/core/VXConversationCell.h"

#include <algorithm>

#include "im/client/VXDiscussion.h"
#include "im/client/VXGroup.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXMessageContent.h"
#include "im/client/VXMessagingTypes.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXConversationModel.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/core/VXMessageBubbleTipView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/device/DeviceFacts.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

const ui::Color kTextGrey = ui::Color::rgb255(140, 140, 140);
const ui::Color kDraftRed = ui::Color::rgb255(204, 33, 33);

std::shared_ptr<ui::Label> makeLabel(const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

// In these types targetId is the other side's user id, so title and portrait come from a user
// record.
bool isPersonType(unsigned conversationType) {
    return conversationType == VXConversationTypePrivate || conversationType == VXConversationTypeCustomerService ||
           conversationType == VXConversationTypeSystem;
}

// In these types the user a row waits for is the sender of its last message, whose name goes in
// front of the digest.
bool isGroupOrDiscussion(unsigned conversationType) {
    return conversationType == VXConversationTypeDiscussion || conversationType == VXConversationTypeGroup;
}

struct CollectionLook {
    const char* placeholder;
    const char* titleKey;
};

// The portrait and title of a folded type's row; none for types without one.
std::optional<CollectionLook> collectionLook(unsigned conversationType) {
    // Other types, such as the public services, yield nothing; a folded row of such a type keeps
    // the blank title and default portrait that clearPreCellInfo() left.
    switch (conversationType) {
        case VXConversationTypePrivate:
            return CollectionLook{"default_portrait", "conversation_private_collection_title"};
        case VXConversationTypeDiscussion:
            return CollectionLook{"default_discussion_collection_portrait", "conversation_discussion_collection_title"};
        case VXConversationTypeGroup:
            return CollectionLook{"default_collection_portrait", "conversation_group_collection_title"};
        case VXConversationTypeCustomerService:
            return CollectionLook{"portrait_kefu", "conversation_customer_collection_title"};
        case VXConversationTypeSystem:
            return CollectionLook{"default_portrait", "conversation_systemMessage_collection_title"};
        default:
            return std::nullopt;
    }
}

// Absent and empty count alike, so an empty draft does not hide the digest and an empty address
// does not start an image load.
bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

// Whether the row waits for this user: the peer of a one-to-one row, the sender of the last
// message of a group or discussion row.
bool waitsForUser(const VXConversationModel& row, const std::optional<std::string>& userId) {
    // The id is checked first because two empty optionals compare equal: an answer without an id
    // would otherwise match a row without a target. For a group row with target "g1" and sender
    // "u7", only "u7" passes.
    if (!userId || row.conversationModelType != VXConversationModelTypeNormal) return false;
    if (isPersonType(row.conversationType)) return userId == row.targetId;
    if (isGroupOrDiscussion(row.conversationType)) return userId == row.senderUserId;
    return false;
}

bool waitsForGroup(const VXConversationModel& row, const std::optional<std::string>& groupId) {
    // Folded group rows wait as well: their targetId names the group whose name goes in front of
    // the digest.
    const bool groupRow = row.conversationModelType == VXConversationModelTypeNormal ||
                          row.conversationModelType == VXConversationModelTypeCollection;
    return groupId && groupRow && row.conversationType == VXConversationTypeGroup && groupId == row.targetId;
}

}  // namespace

// A loader's answer reduced to what the cell shows, so that it can travel to the main queue.
struct VXConversationCell::LoadedRecord {
    // Stays false when the notification carries no record of the expected type. The id is then
    // empty too, and waitsForUser() and waitsForGroup() turn the answer down.
    bool present = false;
    std::optional<std::string> id;
    std::optional<std::string> name;  // a user's through its getter ("user<ID>" when none is stored)
    // Kept apart from name, because the getter's substitute hides whether a real name exists;
    // groupUserInfoDidLoad() has to know.
    bool hasStoredName = false;
    std::optional<std::string> portraitUri;
    std::optional<std::string> groupId;  // the member answers' group

    // Copies the fields at once, so the queued block depends on neither the notification nor the
    // user object, which may have changed or gone by then.
    static LoadedRecord ofUser(const base::Notification& notification) {
        LoadedRecord record;
        record.groupId = notification.value<std::string>("groupId");
        if (auto user = notification.objectAs<VXUserInfo>()) {
            record.present = true;
            record.id = user->userId();
            record.name = user->name();
            record.hasStoredName = nonEmpty(user->storedName());
            record.portraitUri = user->portraitUri();
        }
        return record;
    }
    static LoadedRecord ofGroup(const base::Notification& notification) {
        LoadedRecord record;
        if (auto group = notification.objectAs<VXGroup>()) {
            record.present = true;
            record.id = group->groupId;
            record.name = group->groupName;
            record.hasStoredName = nonEmpty(group->groupName);
            record.portraitUri = group->portraitUri;
        }
        return record;
    }
};

VXConversationCell::VXConversationCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : VXConversationBaseCell(style, std::move(reuseIdentifier)) {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    // The row draws its own texts and portrait: the standard ones stay out of sight and touch.
    textLabel()->setHidden(true);
    imageView()->setHidden(true);
    enableNotification = true;
    // Loader requests cannot be made from here: until construction is over weak_from_this() is
    // empty, and loaderObserver() would return null.
    layoutCellView();
}

// Leaves the two loaders; the base class's destructor leaves the notification centre.
VXConversationCell::~VXConversationCell() {
    VXUserInfoLoader::sharedLoader().removeObserver(this);
    VXGroupLoader::shareInstance().removeObserver(this);
}

// Builds the view tree once per cell. The order matters: headerImageView must exist before its
// style and placeholder are set, and cellSubViews must be complete before setAutoLayout() makes
// the constraints from it.
void VXConversationCell::layoutCellView() {
    auto& kit = VXIM::sharedVXIM();
    const ui::Size portrait = kit.globalConversationPortraitSize();

    // The unread bubble is later attached to this outer view and not to the portrait, whose
    // masksToBounds would cut it off at the edge.
    headerImageViewBackgroundView = std::make_shared<ui::View>();
    headerImageViewBackgroundView->setBackgroundColor(ui::Color::clear());

    headerImageView = std::make_shared<ui::ImageView>(ui::Rect::make(0, 0, portrait.width, portrait.height));
    // This radius remains in force when the portrait style is neither 0 nor 1.
    headerImageView->layer().cornerRadius = 4;
    headerImageView->layer().masksToBounds = true;
    setHeaderImagePortraitStyle(kit.globalConversationAvatarStyle());
    showPortraitPlaceholder("default_portrait");
    // The two recognisers below depend on the portrait accepting touches.
    headerImageView->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    auto longPress = std::make_shared<ui::LongPressGestureRecognizer>();
    // The recognisers live in the portrait, which lives in this cell: they never outlive it.
    tap->addTarget([this](ui::GestureRecognizer& gesture) { tapUserPortaitEvent(gesture); });
    longPress->addTarget([this](ui::GestureRecognizer& gesture) { longPressUserPortaitEvent(gesture); });
    headerImageView->addGestureRecognizer(tap);
    headerImageView->addGestureRecognizer(longPress);
    headerImageViewBackgroundView->addSubview(headerImageView);

    conversationTitle = makeLabel(ui::Font::boldSystemFont(16), ui::Color::rgb255(37, 37, 37));
    messageContentLabel = makeLabel(ui::Font::systemFont(14), kTextGrey);
    messageTypeLabel = makeLabel(ui::Font::systemFont(14), kTextGrey);
    messageCreatedTimeLabel = makeLabel(ui::Font::systemFont(14), ui::Color::lightGray());
    messageCreatedTimeLabel->setTextAlignment(ui::TextAlignment::Right);

    conversationStatusImageView = std::make_shared<ui::ImageView>(ui::Rect::make(38, 3, 14, 14));
    conversationStatusImageView->setImage(VXKitImage("block_notification"));
    conversationStatusImageView->setBackgroundColor(ui::Color::clear());
    lastSendMessageStatusView = std::make_shared<ui::ImageView>(ui::Rect::make(0, 0, 10, 10));
    lastSendMessageStatusView->setBackgroundColor(ui::Color::clear());
    rightContentView = std::make_shared<ui::View>();
    rightContentView->addSubview(conversationStatusImageView);
    rightContentView->addSubview(lastSendMessageStatusView);

    auto content = contentView();
    content->addSubview(headerImageViewBackgroundView);
    content->addSubview(conversationTitle);
    content->addSubview(messageCreatedTimeLabel);
    content->addSubview(rightContentView);
    content->addSubview(messageTypeLabel);
    content->addSubview(messageContentLabel);

    // The keys are the names that the format strings in setAutoLayout() use, so a key and its uses
    // there must change together. The two status icons are listed as well, though no format places
    // them.
    cellSubViews = {
        {"_headerImageViewBackgroundView", headerImageViewBackgroundView},
        {"_conversationTitle", conversationTitle},
        {"_messageCreatedTimeLabel", messageCreatedTimeLabel},
        {"_conversationStatusImageView", conversationStatusImageView},
        {"_lastSendMessageStatusView", lastSendMessageStatusView},
        {"rightContentView", rightContentView},
        {"_messageContentLabel", messageContentLabel},
        {"_messageTypeLabel", messageTypeLabel},
    };
    setAutoLayout();
}

// The constraints are made on the first call and kept; later calls just lay the cell out again.
// The portrait size is therefore read once per cell, and a later change of the global size does
// not move the views of a cell already built. With a portrait 46 points wide, the title starts at
// 13 + 46 + 8 = 67.
void VXConversationCell::setAutoLayout() {
    if (constraints_.empty()) {
        const ui::Size portrait = VXIM::sharedVXIM().globalConversationPortraitSize();
        ui::LayoutViews views;
        for (const auto& [name, view] : cellSubViews) views.emplace(name, view);
        const ui::LayoutMetrics metrics{{"width", portrait.width}, {"height", portrait.height}};
        for (const char* format : {
                 "H:|-13-[_headerImageViewBackgroundView(width)]-8-[_conversationTitle]-5-"
                 "[_messageCreatedTimeLabel(==100)]-9-|",
                 "V:|-10-[_headerImageViewBackgroundView]-10-|",
                 "V:|-11-[_conversationTitle]-0-[_messageContentLabel]-10-|",
                 "H:[_messageTypeLabel]-0-[_messageContentLabel(<=200)]",
                 "V:|-11-[_messageCreatedTimeLabel(30)]",
                 "H:[rightContentView(55)]-5-|",
                 "V:|-11-[_conversationTitle]-0-[_messageTypeLabel]-10-|",
             }) {
            constraints_.addFormat(format, views, metrics);
        }
        // Ties the type label to the title's left edge. The content label follows it without a
        // gap, so the digest starts where the draft mark ends.
        constraints_.equal(messageTypeLabel, ui::LayoutAttribute::Left, conversationTitle, ui::LayoutAttribute::Left);
        // Below system version 8 this limit holds together with the 200 of the format above, so
        // the narrower 180 decides.
        if (device::DeviceFacts::systemMajorVersion() < 8) {
            constraints_.size(messageContentLabel, ui::LayoutAttribute::Width, ui::LayoutRelation::LessOrEqual, 180);
        }
        // Only the bottom: the icons inside are placed by frame from its top-left corner.
        constraints_.equal(rightContentView, ui::LayoutAttribute::Bottom, nullptr, ui::LayoutAttribute::Bottom, -30);
    }
    // Marking the cell first makes layoutIfNeeded() do its work now, even if nothing but a label's
    // text has changed.
    setNeedsLayout();
    layoutIfNeeded();
}

void VXConversationCell::layoutSubviews() {
    // The base class goes first, so the row's own constraints have the last word on the frames
    // they cover.
    VXConversationBaseCell::layoutSubviews();
    constraints_.layout(*contentView());
}

// Style 1 takes half the portrait's height, which makes a square portrait a circle: 46 points high
// gives a radius of 23. Style 0 takes the kit's corner radius; other values are stored but leave
// the radius as it is.
void VXConversationCell::setHeaderImagePortraitStyle(long style) {
    portraitStyle = style;
    auto& kit = VXIM::sharedVXIM();
    if (style == 1) {
        headerImageView->layer().cornerRadius = kit.globalConversationPortraitSize().height / 2;
    } else if (style == 0) {
        headerImageView->layer().cornerRadius = kit.portraitImageViewCornerRadius();
    }
}

// The bubble does not exist before the first row is set, so the choice is kept here and
// setDataModel() hands it to the bubble.
void VXConversationCell::setIsShowNotificationNumber(bool show) {
    isShowNotificationNumber_ = show;
    if (bubbleTipView) bubbleTipView->isShowNotificationNumber = show;
}

// A reused cell still shows its previous row. Several paths below leave a label untouched when
// they have nothing to show, and they rely on the blanks set here.
void VXConversationCell::clearPreCellInfo() {
    conversationTitle->setText("");
    messageCreatedTimeLabel->setText("");
    messageContentLabel->setText("");
    messageTypeLabel->setText("");
    showPortraitPlaceholder("default_portrait");
    lastSendMessageStatusView->setImage(nullptr);
}

// Cancels the running image load before setting the placeholder; otherwise the previous row's
// picture could arrive late and cover it. The name is remembered because showNamed() uses it while
// a picture loads, or when there is none.
void VXConversationCell::showPortraitPlaceholder(const std::string& name) {
    placeholderName_ = name;
    ui::ImageLoader::shared().cancelImageLoads(*headerImageView);
    headerImageView->setImage(VXKitImage(name));
}

// Shows an answered name and portrait. Call showPortraitPlaceholder() with the row type's picture
// first, since this method falls back on the last one named.
void VXConversationCell::showNamed(const std::optional<std::string>& portraitUrl,
                                   const std::optional<std::string>& name) {
    if (nonEmpty(portraitUrl)) {
        ui::ImageLoader::shared().setImageWithURL(
            *headerImageView, *portraitUrl, ui::ImageBox(VXIM::sharedVXIM().globalConversationPortraitSize()),
            VXKitImage(placeholderName_));
    } else {
        showPortraitPlaceholder(placeholderName_);
    }
    conversationTitle->setText(name.value_or(""));
    // The row keeps the title too, so that it matches the label; an absent name clears it.
    if (const auto& row = model()) row->conversationTitle = name;
}

// A stored message (id above 0) without content gets the "unknown message" text if the kit is set
// to show it. Without that setting, or with an id of 0 or less, the null content goes on to
// VXKitUtility::formatMessage().
std::optional<std::string> VXConversationCell::formatMessage(const VXMessageContent* content,
                                                             int64_t messageId) const {
    if (messageId > 0 && VXIM::sharedVXIM().showUnkownMessage() && !content) {
        return VXKitLocalizedString("unknown_message_cell_tip");
    }
    return VXKitUtility::formatMessage(content);
}

std::optional<std::string> VXConversationCell::digest() const {
    const auto& row = model();
    if (!row) return std::nullopt;
    return formatMessage(row->lastestMessage.get(), row->lastestMessageId);
}

// Test and action in one: true means that the draft has taken both labels and the caller must
// leave the digest out. Answers that arrive later call it again, so a draft keeps its precedence
// over the last message.
bool VXConversationCell::showDraftIfAny() {
    const auto& row = model();
    if (!row || !nonEmpty(row->draft)) return false;
    messageTypeLabel->setText(VXKitLocalizedString("Draft"));
    messageContentLabel->setText(*row->draft);
    return true;
}

// Prefix "Ann" and digest "hi" give "Ann:hi". Only an absent prefix leaves out the colon, so
// callers without a name must pass std::nullopt and not an empty string.
void VXConversationCell::setContent(const std::optional<std::string>& prefix) {
    const std::string text = digest().value_or("");
    messageContentLabel->setText(prefix ? *prefix + ":" + text : text);
}

void VXConversationCell::showTime() {
    const auto& row = model();
    if (!row) return;
    // sentTime counts in thousandths of the unit that ConvertMessageTime() takes; the integer
    // division drops the rest, so 5999 becomes 5.
    messageCreatedTimeLabel->setText(VXKitUtility::ConvertMessageTime(row->sentTime / 1000));
}

// Each early return leaves the icon empty, as clearPreCellInfo() set it. The mark needs receipts
// switched on, a stored last message with status read, and this user as its sender.
void VXConversationCell::showReadMark() {
    const auto& row = model();
    if (!row || !VXIM::sharedVXIM().enableReadReceipt() || row->lastestMessageId <= 0) return;
    if (row->sentStatus != VXSentStatusRead) return;
    const auto me = VXIMClient::sharedVXIMClient().currentUserInfo();
    // The user id must be present before the comparison, since an absent id would equal an absent
    // sender.
    if (!me || !me->userId() || row->senderUserId != me->userId()) return;
    lastSendMessageStatusView->setImage(VXKitImage("message_read_status"));
}

// Shows the row in two stages: placeholders and records already at hand now, loader and discussion
// answers later. What is loaded depends on the model type first (single conversation, folded type,
// public service) and on the conversation type second. Draft, digest and time follow the same
// pattern in the branches, while bubble and layout are shared at the end.
void VXConversationCell::setDataModel(const std::shared_ptr<VXConversationModel>& row) {
    clearPreCellInfo();
    // Stored before anything is requested, because the answers compare themselves with model(),
    // and a discussion's answer may run before this method returns.
    VXConversationBaseCell::setDataModel(row);
    if (!row) {
        setAutoLayout();
        return;
    }

    conversationStatusImageView->setHidden(enableNotification);
    // With notifications off, the block icon covers x 38 to 52, and the 10-point status icon moves
    // left to 25 to 35. With them on, the block icon is hidden and the status icon takes its place
    // at 41 to 51.
    lastSendMessageStatusView->setFrame(
        ui::Rect::make(enableNotification ? 41 : 25, 7, lastSendMessageStatusView->frame().size.width,
                       lastSendMessageStatusView->frame().size.height));
    contentView()->setBackgroundColor(row->isTop ? topCellBackgroundColor : cellBackgroundColor);
    const bool hasDraft = nonEmpty(row->draft);
    // The type label carries text only for a draft, so this colour is seen on the draft mark.
    messageTypeLabel->setTextColor(hasDraft ? kDraftRed : kTextGrey);

    const std::string targetId = row->targetId.value_or("");
    const std::string senderId = row->senderUserId.value_or("");
    const std::weak_ptr<VXConversationModel> weakRow = row;
    switch (row->conversationModelType) {
        case VXConversationModelTypeNormal:
            if (isPersonType(row->conversationType)) {
                showPortraitPlaceholder("default_portrait_msg");
                // Ends the wait for the user of an earlier row before this row registers its own
                // request.
                VXUserInfoLoader::sharedLoader().removeObserver(this);
                // A record at hand is shown at once. Otherwise the title stays blank until
                // userInfoDidLoad() or userInfoFailToLoad() comes for this id.
                if (auto user = VXUserInfoLoader::sharedLoader().loadUserInfo(targetId, loaderObserver())) {
                    showNamed(user->portraitUri(), user->name());
                }
                if (!showDraftIfAny()) {
                    setContent(std::nullopt);
                    showReadMark();
                }
                showTime();
            } else if (row->conversationType == VXConversationTypeGroup) {
                showPortraitPlaceholder("default_group_portrait");
                VXGroupLoader::shareInstance().removeObserver(this);
                auto group = VXGroupLoader::shareInstance().loadGroupByGroupId(targetId, loaderObserver());
                if (!showDraftIfAny()) {
                    auto& users = VXUserInfoLoader::sharedLoader();
                    // The sender's record within the group comes first; if it is not at hand or
                    // has no stored name, the general user record is asked instead. Later answers
                    // arrive through groupUserInfoDidLoad() or userInfoDidLoad().
                    auto member = users.loadGroupUserInfo(senderId, targetId, loaderObserver());
                    if (!member || !nonEmpty(member->storedName()))
                        member = users.loadUserInfo(senderId, loaderObserver());
                    // A group without a stored last message keeps an empty content label instead
                    // of a digest.
                    if (row->lastestMessageId > 0) {
                        setContent(member ? std::optional<std::string>(member->name()) : std::nullopt);
                    }
                }
                if (group) showNamed(group->portraitUri, group->groupName);
                showTime();
            } else if (row->conversationType == VXConversationTypeDiscussion) {
                showPortraitPlaceholder("default_discussion_portrait");
                // The row is captured so that setDiscussionData() can tell whether the answer
                // still belongs to what the cell shows.
                onDiscussion(targetId, [row](VXConversationCell& cell, const std::shared_ptr<VXDiscussion>& d) {
                    cell.setDiscussionData(d, row);
                }, [row](VXConversationCell& cell) {
                    // The cell may have been given another row while the request ran; this
                    // compares the row objects themselves.
                    if (cell.model() != row) return;
                    const std::string title = VXKitLocalizedString("DISCUSSION");
                    cell.conversationTitle->setText(title);
                    row->conversationTitle = title;
                    cell.setAutoLayout();
                });
            }
            break;
        case VXConversationModelTypeCollection: {
            if (auto look = collectionLook(row->conversationType)) {
                showPortraitPlaceholder(look->placeholder);
                const std::string title = VXKitLocalizedString(look->titleKey);
                conversationTitle->setText(title);
                row->conversationTitle = title;
            }
            if (!showDraftIfAny()) {
                if (row->conversationType == VXConversationTypeGroup) {
                    // For a folded row, targetId names one group of the fold, and its name goes in
                    // front of the digest: group "News" and text "hi" give "News:hi". If it is not
                    // at hand, the digest stands alone until applyGroup() adds the name.
                    auto group =
                        VXGroupLoader::shareInstance().loadGroupByGroupId(targetId, loaderObserver());
                    if (row->lastestMessageId >= 1) setContent(group ? group->groupName : std::nullopt);
                } else if (row->conversationType == VXConversationTypeDiscussion) {
                    if (row->lastestMessageId > 0) {
                        // Shows the bare digest first, so the row is not empty while the
                        // discussion's name is being fetched.
                        setContent(std::nullopt);
                        onDiscussion(targetId, [row](VXConversationCell& cell, const std::shared_ptr<VXDiscussion>& d) {
                            if (cell.model() != row) return;
                            cell.setContent(d ? d->discussionName : std::nullopt);
                            cell.setAutoLayout();
                        }, [row](VXConversationCell& cell) {
                            if (cell.model() != row) return;
                            cell.setContent(std::nullopt);
                            cell.setAutoLayout();
                        });
                    }
                } else {
                    setContent(std::nullopt);
                }
            }
            showTime();
            break;
        }
        case VXConversationModelTypePublicService:
            if (row->conversationType == VXConversationTypeAppPublicService ||
                row->conversationType == VXConversationTypePublicService) {
                showPortraitPlaceholder("default_portrait");
                // The profile is returned directly and no later answer is awaited: without one,
                // the title stays blank for this row.
                if (auto profile =
                        VXIMClient::sharedVXIMClient().getPublicServiceProfile(row->conversationType, targetId)) {
                    showNamed(profile->portraitUrl, profile->name);
                }
                if (!showDraftIfAny()) setContent(std::nullopt);
                showTime();
            }
            break;
        default:
            break;
    }

    // Created with the first row and kept for the later ones, so a reused cell does not gather
    // bubbles.
    if (!bubbleTipView) {
        bubbleTipView = VXMessageBubbleTipView::initWithParentView(headerImageViewBackgroundView, 1);
    }
    bubbleTipView->isShowNotificationNumber = isShowNotificationNumber_;
    // The count is a long and the bubble takes 32 bits. Clamping keeps a larger count at the
    // limit, where a plain cast could turn it negative: 3000000000 becomes 2147483647.
    bubbleTipView->setBubbleTipNumber(static_cast<int32_t>(
        std::clamp<long>(row->unreadMessageCount, INT32_MIN, INT32_MAX)));
    setAutoLayout();
}

// Fills a single discussion row from the client's answer. Rows are compared by target id and not
// by object, so a newer row object for the same discussion still accepts the answer.
void VXConversationCell::setDiscussionData(const std::shared_ptr<VXDiscussion>& discussion,
                                           const std::shared_ptr<VXConversationModel>& answered) {
    const auto& row = model();
    // The answer of an earlier row of this cell: the current one has its own request.
    if (!row || !answered || row->targetId != answered->targetId ||
        row->conversationType != VXConversationTypeDiscussion) {
        return;
    }
    // A record that names another discussion is refused; one without an id is taken on the
    // strength of the row check above.
    if (discussion && discussion->discussionId && discussion->discussionId != row->targetId) return;
    if (discussion) {
        conversationTitle->setText(discussion->discussionName.value_or(""));
        row->conversationTitle = discussion->discussionName;
    }
    if (!showDraftIfAny()) {
        // If the sender is not at hand, the digest goes up without a name, and applyUserInfo()
        // puts the name in front once the loader answers.
        auto sender = VXUserInfoLoader::sharedLoader().loadUserInfo(answered->senderUserId.value_or(""),
                                                                    loaderObserver());
        setContent(sender && answered->lastestMessageId > 0 ? std::optional<std::string>(sender->name())
                                                            : std::nullopt);
    }
    showTime();
    setAutoLayout();
}

// Requests a discussion and brings either answer to the main thread. The blocks hold the cell
// weakly, so an answer for a destroyed cell is dropped; whether the row is still the same is for
// success and failure to check.
void VXConversationCell::onDiscussion(const std::string& discussionId,
                                      std::function<void(VXConversationCell&, const std::shared_ptr<VXDiscussion>&)> success,
                                      std::function<void(VXConversationCell&)> failure) {
    const std::weak_ptr<ui::View> weakSelf = weak_from_this();
    auto onMainQueue = [weakSelf](std::function<void(VXConversationCell&)> apply) {
        auto run = [weakSelf, apply = std::move(apply)] {
            if (auto self = std::static_pointer_cast<VXConversationCell>(weakSelf.lock())) apply(*self);
        };
        // On the main queue the answer is applied at once, possibly while setDataModel() is still
        // running; from another thread it is queued.
        if (base::mainQueue().isCurrent()) {
            run();
        } else {
            base::mainQueue().async(std::move(run));
        }
    };
    VXIMClient::sharedVXIMClient().getDiscussion(
        discussionId,
        [onMainQueue, success](const std::shared_ptr<VXDiscussion>& discussion) {
            onMainQueue([success, discussion](VXConversationCell& cell) { success(cell, discussion); });
        },
        [onMainQueue, failure](int) { onMainQueue(failure); });
}

// --- Loader answers

std::shared_ptr<VXConversationCell> VXConversationCell::loaderObserver() {
    // The loaders hold the cell weakly: an answer never reaches a cell that is gone.
    return std::static_pointer_cast<VXConversationCell>(weak_from_this().lock());
}

// Unlike onDiscussion(), this queues even when called on the main thread, so a loader that answers
// during setDataModel() does not change the views halfway through it. The weak handle drops
// answers for a cell that is gone.
void VXConversationCell::onMain(std::function<void(VXConversationCell&)> apply) {
    const std::weak_ptr<ui::View> weakSelf = weak_from_this();
    base::mainQueue().async([weakSelf, apply = std::move(apply)] {
        if (auto self = std::static_pointer_cast<VXConversationCell>(weakSelf.lock())) apply(*self);
    });
}

void VXConversationCell::userInfoDidLoad(const base::Notification& notification) {
    onMain([record = LoadedRecord::ofUser(notification)](VXConversationCell& cell) { cell.applyUserInfo(record); });
}

void VXConversationCell::userInfoFailToLoad(const base::Notification& notification) {
    onMain([record = LoadedRecord::ofUser(notification)](VXConversationCell& cell) {
        cell.applyUserInfoFailure(record);
    });
}

void VXConversationCell::groupUserInfoDidLoad(const base::Notification& notification) {
    onMain([record = LoadedRecord::ofUser(notification)](VXConversationCell& cell) {
        const auto& row = cell.model();
        // A member record without a stored name is ignored, so a substitute like "user<ID>" does
        // not replace a better name already shown. applyUserInfo() then checks that the member is
        // the sender of the last message.
        if (!row || !record.hasStoredName || row->conversationType != VXConversationTypeGroup) return;
        if (record.groupId != row->targetId) return;
        cell.applyUserInfo(record);
    });
}

void VXConversationCell::groupUserInfoFailToLoad(const base::Notification& notification) {
    onMain([record = LoadedRecord::ofUser(notification)](VXConversationCell& cell) {
        const auto& row = cell.model();
        // Both the group and the sender must match. The digest is left alone, because
        // setDataModel() has already turned to the general user record for the name.
        if (!row || record.groupId != row->targetId || record.id != row->senderUserId) return;
        cell.showDraftIfAny();
        cell.setAutoLayout();
    });
}

void VXConversationCell::groupDidLoad(const base::Notification& notification) {
    onMain([record = LoadedRecord::ofGroup(notification)](VXConversationCell& cell) { cell.applyGroup(record); });
}

void VXConversationCell::groupFailToLoad(const base::Notification& notification) {
    onMain([record = LoadedRecord::ofGroup(notification)](VXConversationCell& cell) {
        cell.applyGroupFailure(record);
    });
}

// Applies a user's record to the row shown now, which may differ from the one that asked;
// waitsForUser() decides. One-to-one rows take title and portrait from it, group and discussion
// rows only the name before the digest.
void VXConversationCell::applyUserInfo(const LoadedRecord& record) {
    const auto row = model();
    if (!row || !waitsForUser(*row, record.id)) return;
    if (!isGroupOrDiscussion(row->conversationType) && record.present) {
        showNamed(record.portraitUri, record.name);
    }
    // The draft check stands first because it also redraws the draft; the digest is touched only
    // when there is none.
    if (!showDraftIfAny() && row->lastestMessageId > 0 && isGroupOrDiscussion(row->conversationType)) {
        setContent(record.present ? record.name : std::nullopt);
    }
    setAutoLayout();
}

void VXConversationCell::applyUserInfoFailure(const LoadedRecord& record) {
    const auto row = model();
    if (!row || !waitsForUser(*row, record.id)) return;
    // In a one-to-one row the failed user is the title itself, so the title is blanked and the
    // placeholder returns. In a group or discussion row only the sender's name is lost, and the
    // digest is shown without it.
    if (!isGroupOrDiscussion(row->conversationType)) showNamed(std::nullopt, std::nullopt);
    if (!showDraftIfAny()) setContent(std::nullopt);
    setAutoLayout();
}

// A single group row takes title and portrait from the record and asks for its sender's name
// again. A folded row keeps the title of its type and uses the group's name before the digest.
void VXConversationCell::applyGroup(const LoadedRecord& record) {
    const auto row = model();
    if (!row || !waitsForGroup(*row, record.id)) return;
    const bool collection = row->conversationModelType == VXConversationModelTypeCollection;
    if (!collection && record.present) showNamed(record.portraitUri, record.name);
    if (!showDraftIfAny() && row->lastestMessageId > 0) {
        if (collection) {
            setContent(record.present ? record.name : std::nullopt);
        } else {
            // A sender not at hand leaves the digest bare; the request made here brings the name
            // later through userInfoDidLoad().
            auto sender = VXUserInfoLoader::sharedLoader().loadUserInfo(row->senderUserId.value_or(""),
                                                                        loaderObserver());
            setContent(sender ? std::optional<std::string>(sender->name()) : std::nullopt);
        }
    }
    setAutoLayout();
}

void VXConversationCell::applyGroupFailure(const LoadedRecord& record) {
    const auto row = model();
    if (!row || !waitsForGroup(*row, record.id)) return;
    // A folded row's title does not come from the group, so a failed group must not blank it.
    if (row->conversationModelType != VXConversationModelTypeCollection) showNamed(std::nullopt, std::nullopt);
    if (!showDraftIfAny()) setContent(std::nullopt);
    setAutoLayout();
}

// --- Gestures

void VXConversationCell::tapUserPortaitEvent(ui::GestureRecognizer&) {
    // The delegate is held weakly, so a tap after it has gone does nothing. It receives the row
    // shown at the time of the tap.
    if (auto listener = delegate.lock()) listener->didTapCellPortrait(model());
}

void VXConversationCell::longPressUserPortaitEvent(ui::GestureRecognizer& gesture) {
    // A long press reports further states after it begins; without this check the delegate would
    // be told more than once per press.
    if (gesture.state() != ui::GestureState::Began) return;
    if (auto listener = delegate.lock()) listener->didLongPressCellPortrait(model());
}

bool VXConversationCell::isShowingUser(const std::string& userId) const {
    const auto& row = model();
    // An empty id is refused first, since a row whose target or sender is an empty string would
    // match it. The answer follows the same rule as the loader answers, so a group row counts as
    // showing its last sender.
    return row && !userId.empty() && waitsForUser(*row, userId);
}

bool VXConversationCell::isShowingGroup(const std::string& groupId) const {
    const auto& row = model();
    // True for a single group row and for a folded one whose targetId is this group, as in
    // applyGroup().
    return row && !groupId.empty() && waitsForGroup(*row, groupId);
}
