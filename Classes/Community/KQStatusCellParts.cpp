#include "Classes/Community/KQStatusCellParts.h"

#include "Classes/Community/KQStatusFrameBase.h"
#include "Classes/Community/KQStatusHeadView.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/KQStatusPhotoView.h"
#include "Classes/Community/KQStatusTextView.h"
#include "Classes/Community/KQStatusToolBar.h"
#include "Classes/Community/KQZhuanfaZanView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"

namespace {

template <class T>
std::shared_ptr<T> statusCellNib(const char* name) {
    return std::dynamic_pointer_cast<T>(ui::Nib::loadNibNamed(name));
}

}  // namespace

KQStatusCellParts::KQStatusCellParts(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    KQStatusHeadView::registerNib();
    KQStatusToolBar::registerNib();
    KQZhuanfaZanView::registerNib();
    setBackgroundColor(ui::Color::white());
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto content = contentView();

    auto original = std::make_shared<ui::View>();
    original->setBackgroundColor(ui::Color::white());
    content->addSubview(original);
    originalView = original;
    if (auto head = statusCellNib<KQStatusHeadView>(KQStatusHeadView::kNibName)) {
        original->addSubview(head);
        headerView = head;
    }
    auto text = std::make_shared<KQStatusTextView>();
    text->setAccessibilityLabel("contentTextView");
    original->addSubview(text);
    contentTextView = text;
    auto photos = std::make_shared<KQStatusPhotoView>();
    original->addSubview(photos);
    photosView = photos;

    auto retweet = std::make_shared<ui::View>();
    retweet->setBackgroundColor(ui::Color::white());
    retweet->layer().borderWidth = 1;
    retweet->layer().borderColor = ui::Color::groupTableViewBackground();
    retweet->setClipsToBounds(true);
    content->addSubview(retweet);
    retweetView = retweet;
    auto retweetText = std::make_shared<KQStatusTextView>();
    retweetText->setAccessibilityLabel("retweetContentTextView");
    retweet->addSubview(retweetText);
    retweetContentTextView = retweetText;
    auto retweetPhotos = std::make_shared<KQStatusPhotoView>();
    retweet->addSubview(retweetPhotos);
    retweetPhotosView = retweetPhotos;

    if (auto bar = statusCellNib<KQStatusToolBar>(KQStatusToolBar::kNibName)) {
        content->addSubview(bar);
        toolbar = bar;
    }
    auto strip = std::make_shared<ui::View>();
    content->addSubview(strip);
    zhuanZanView = strip;
    if (auto reposters = statusCellNib<KQZhuanfaZanView>(KQZhuanfaZanView::kNibName)) {
        reposters->setIsZan(false);
        strip->addSubview(reposters);
        zhuanfaView = reposters;
    }
    if (auto likers = statusCellNib<KQZhuanfaZanView>(KQZhuanfaZanView::kNibName)) {
        likers->setIsZan(true);
        strip->addSubview(likers);
        zanView = likers;
    }
    auto icon = std::make_shared<ui::ImageView>(ui::Image::named("pinglun"));
    icon->setContentMode(ui::ContentMode::Right);
    content->addSubview(icon);
    commentIcon = icon;
    auto comments = std::make_shared<ui::TableView>();
    comments->setAccessibilityLabel("commentTableView");
    comments->setBounces(false);
    comments->setScrollEnabled(false);
    comments->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    content->addSubview(comments);
    tableView = comments;
}

std::shared_ptr<KQStatusModel> KQStatusCellParts::shownStatus() const {
    const KQStatusFrameBase* frame = shownFrame();
    return frame ? frame->status() : nullptr;
}

void KQStatusCellParts::showParts(const KQStatusFrameBase& frame) {
    const auto& status = frame.status();
    if (!status) return;
    if (auto view = originalView.lock()) view->setFrame(frame.originalViewF);
    if (auto head = headerView.lock()) {
        head->setFrame(frame.headerViewF);
        head->setModel(status);
    }
    if (auto text = contentTextView.lock()) {
        text->setAttributedText(status->attributedText);
        text->setFrame(frame.contentTextViewF);
    }
    if (auto photos = photosView.lock()) {
        photos->setHidden(status->DynamicPic.empty());
        if (!status->DynamicPic.empty()) {
            photos->setFrame(frame.photosViewF);
            photos->setPhotos(status->DynamicPic);
        }
    }

    const bool reposted = !status->ForwardingDynamicConyent.empty();
    if (auto retweet = retweetView.lock()) {
        retweet->setHidden(!reposted);
        if (reposted) retweet->setFrame(frame.retweetViewF);
    }
    if (reposted) {
        if (auto text = retweetContentTextView.lock()) {
            text->setAttributedText(status->retweetedAttributedText);
            text->setFrame(frame.retweetContentTextViewF);
        }
        if (auto photos = retweetPhotosView.lock()) {
            photos->setHidden(status->ForwardingDynamicPic.empty());
            if (!status->ForwardingDynamicPic.empty()) {
                photos->setFrame(frame.retweetPhotosViewF);
                photos->setPhotos(status->ForwardingDynamicPic);
            }
        }
    }

    if (auto bar = toolbar.lock()) {
        bar->setTag(int(frame.tag));
        bar->setFrame(frame.toolbarF);
        bar->setModel(status);
    }

    const auto hasLine = [](const std::optional<ui::AttributedString>& line) {
        return line && !line->empty();
    };
    const bool reposters = hasLine(status->zhuanfaAttributedText);
    const bool likers = hasLine(status->zanAttributedText);
    auto strip = zhuanZanView.lock();
    auto repostLine = zhuanfaView.lock();
    auto likeLine = zanView.lock();
    if (strip) strip->setHidden(!reposters && !likers);
    if (repostLine) repostLine->setHidden(!reposters);
    if (likeLine) likeLine->setHidden(!likers);
    if (reposters || likers) {
        if (strip) strip->setFrame(frame.zhuanZanF);
        if (repostLine) {
            repostLine->setFrame(frame.zhuanfaF);
            if (reposters) repostLine->setAttStr(status->zhuanfaAttributedText);
        }
        if (likeLine) {
            likeLine->setFrame(frame.zanF);
            if (likers) likeLine->setAttStr(status->zanAttributedText);
        }
    }

    const bool comments = !status->commentReply.empty();
    auto icon = commentIcon.lock();
    auto table = tableView.lock();
    if (icon) icon->setHidden(!comments);
    if (table) table->setHidden(!comments);
    if (comments) {
        if (icon) icon->setFrame(frame.commentIconF);
        if (table) {
            table->setFrame(frame.commentTableViewF);
            auto self = std::dynamic_pointer_cast<KQStatusCellParts>(shared_from_this());
            table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
            table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
            table->reloadData();
        }
    }
}

int KQStatusCellParts::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    auto status = shownStatus();
    return status ? int(status->commentReply.size()) : 0;
}

std::optional<double> KQStatusCellParts::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                          const ui::IndexPath& indexPath) {
    const KQStatusFrameBase* frame = shownFrame();
    if (!frame || indexPath.row < 0 || size_t(indexPath.row) >= frame->commentCellHeighArr.size()) return 0.0;
    return frame->commentRowHeight(size_t(indexPath.row));
}

void KQStatusCellParts::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                         const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    const KQStatusFrameBase* frame = shownFrame();
    auto status = shownStatus();
    if (frame && status && status->replyBlock) status->replyBlock(status, frame->tag, indexPath.row);
}
