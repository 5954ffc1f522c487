/*
 * Shows one comment in a table row and sends the votes and chat requests made on it. Subviews are
 * created once by build, filled from the shared comment record by fill and placed by
 * layoutSubviews, whose measures fittingHeight repeats to give the row height. A vote goes out
 * under the screen when there is one, and its accepted answer changes the record first and the
 * visible row second. Because rows are reused, the record and not the cell carries the state of a
 * vote.
 */
#include "Classes/Jobs/KQPositionCommentInfoCell.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Classes/Jobs/KQPositionChat.h"
#include "Classes/Jobs/KQPositionCommentInfoModel.h"
#include "Classes/Kit/categories/NSDate+Extension.h"
#include "Classes/Kit/categories/NSString+DesMeasure.h"
#include "Classes/Kit/categories/UIImage+Color.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Date.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kCommentCellInset = 10;
constexpr const char* kVoteAction = "OperatePositionComment";
constexpr double kHeadSide = 40;
constexpr double kNameHeight = 18;
constexpr double kTextTop = 6;
constexpr double kVoteRowGap = 6;
constexpr double kVoteRowHeight = 20;
constexpr double kVoteMarkSide = 14;
constexpr double kCountWidth = 40;

ui::Font textFont() {
    return ui::Font::systemFont(14);
}

// A vote mark: a triangle pointing up (an up vote) or down, in colour.
std::shared_ptr<const ui::Image> voteMark(bool up, const ui::Color& color) {
    constexpr int kScale = 2;
    const int n = static_cast<int>(kVoteMarkSide * kScale);
    std::vector<uint32_t> pixels(static_cast<size_t>(n) * n, 0);
    for (int y = 0; y < n; ++y) {
        // Rows from the tip (one pixel) to the base (the whole side), a margin at each end.
        const int fromTip = up ? y : n - 1 - y;
        // With a side of 14 at scale 2, n is 28 and rows 2 to 25 from the tip are drawn. In row 25
        // half is 23 * 0.5 * 28 / 24, about 13.4, which fills columns 1 to 26.
        const double half = (fromTip - 2) * 0.5 * n / (n - 4);
        if (fromTip < 2 || fromTip > n - 3) continue;
        for (int x = 0; x < n; ++x) {
            // Measuring from the pixel's centre, hence the 0.5, keeps the left and right halves
            // symmetric.
            if (std::abs(x + 0.5 - n / 2.0) <= half)
                pixels[static_cast<size_t>(y) * n + x] = Color::opaquePixel(color);
        }
    }
    return ui::Image::fromPixels(n, n, std::move(pixels), kScale);
}

std::shared_ptr<ui::ImageView> addMark(ui::View& parent, const std::string& outlet, bool up) {
    auto mark = std::make_shared<ui::ImageView>(voteMark(up, ui::Color::lightGray()));
    // The highlighted image marks the user's own vote, so fill only flips a flag and never redraws
    // the triangle.
    mark->setHighlightedImage(voteMark(up, ui::Color::rgb255(253, 95, 57)));
    mark->setAccessibilityLabel(outlet);
    parent.addSubview(mark);
    return mark;
}

}  // namespace

KQPositionCommentInfoCell::KQPositionCommentInfoCell(ui::TableViewCellStyle style,
                                                     std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<KQPositionCommentInfoCell> KQPositionCommentInfoCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQPositionCommentInfoCell>(ui::TableViewCellStyle::Default,
                                                            std::move(reuseIdentifier));
    // build needs shared_from_this, which works only once a shared_ptr owns the cell, so it cannot
    // run in the constructor.
    cell->build();
    return cell;
}

void KQPositionCommentInfoCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}

void KQPositionCommentInfoCell::build() {
    // setModel calls this for each comment, so an existing name label means the outlets are in
    // place and must not be added twice.
    if (userName()) return;
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto& content = *contentView();
    auto head = std::make_shared<ui::ImageView>();
    head->setAccessibilityLabel("headImg");
    head->setBackgroundColor(ui::Color::groupTableViewBackground());
    head->layer().cornerRadius = kHeadSide / 2;
    head->setClipsToBounds(true);
    content.addSubview(head);
    // The outlets are weak references; the view tree keeps the subviews alive.
    headImg_ = head;

    userName_ = KQFormControls::label(content, "userName", {}, 14, ui::Color::rgb255(51, 51, 51));
    commentTime_ =
        KQFormControls::label(content, "commentTime", {}, 12, ui::Color::gray(), ui::TextAlignment::Right);
    auto text = KQFormControls::label(content, "commentText", {}, 14, ui::Color::darkGray());
    text->setNumberOfLines(0);
    commentText_ = text;
    zanImg_ = addMark(content, "zanImg", true);
    zanCount_ = KQFormControls::label(content, "zanCount", {}, 12, ui::Color::gray());
    caiImg_ = addMark(content, "caiImg", false);
    caiCount_ = KQFormControls::label(content, "caiCount", {}, 12, ui::Color::gray());

    // The buttons are the cell's own subviews; their actions hold the cell weakly all the same.
    std::weak_ptr<KQPositionCommentInfoCell> weak =
        std::static_pointer_cast<KQPositionCommentInfoCell>(shared_from_this());
    // Wraps a member function as a control handler. The cast of the sender holds because the
    // handlers are attached to buttons only.
    auto action = [weak](void (KQPositionCommentInfoCell::*method)(ui::Button&)) {
        return [weak, method](ui::Control& sender) {
            if (auto cell = weak.lock()) (cell.get()->*method)(static_cast<ui::Button&>(sender));
        };
    };
    zanBtn_ = KQFormControls::button(content, "zanBtn", {}, "", nullptr);
    zanBtn()->addTarget(this, ui::ControlEventTouchUpInside, action(&KQPositionCommentInfoCell::zan));
    caiBtn_ = KQFormControls::button(content, "caiBtn", {}, "", nullptr);
    caiBtn()->addTarget(this, ui::ControlEventTouchUpInside, action(&KQPositionCommentInfoCell::cai));
    headImgBtn_ = KQFormControls::button(content, "headImgBtn", {}, "", nullptr);
    headImgBtn()->addTarget(this, ui::ControlEventTouchUpInside,
                            action(&KQPositionCommentInfoCell::headImgBtnClick));
    // The buttons stay invisible, so the images and counts beneath them remain what the user sees.
    for (const auto& button : {zanBtn(), caiBtn(), headImgBtn()}) {
        button->setBackgroundColor(ui::Color::clear());
        button->layer().borderWidth = 0;
    }
}

std::string KQPositionCommentInfoCell::commentTimeText(const std::optional<std::string>& createDateTime) {
    if (!createDateTime) return {};
    const auto date = base::dates::parse(*createDateTime, "yyyy-MM-dd HH:mm:ss");
    if (!date) return {};
    return base::dates::format(*date, Extension::isToday(*date) ? "HH : mm" : "yyyy-MM-dd");
}

std::string KQPositionCommentInfoCell::zanCountText(int64_t likeCount) {
    return likeCount < 1 ? "0" : base::text::format("+%li", static_cast<long>(likeCount));
}

std::string KQPositionCommentInfoCell::caiCountText(int64_t treadCount) {
    return treadCount < 1 ? "0" : base::text::format("-%li", static_cast<long>(treadCount));
}

void KQPositionCommentInfoCell::setModel(std::shared_ptr<KQPositionCommentInfoModel> model) {
    model_ = std::move(model);
    // A cell created through the constructor alone gets its outlets here, before fill dereferences
    // them.
    build();
    fill();
}

void KQPositionCommentInfoCell::fill() {
    if (!model_) return;
    const KQPositionCommentInfoModel& comment = *model_;
    // Each outlet is written on every fill, with absent fields as empty text, so a reused cell
    // keeps nothing of the comment it showed before.
    KQLoadeRemoteImage::kq_setPortraitWithURLString(*headImg(), comment.HeadPath.value_or(""),
                                                    ui::ImageBox(kHeadSide, kHeadSide));
    userName()->setText(comment.RealName.value_or(""));
    commentText()->setText(comment.Content.value_or(""));
    commentTime()->setText(commentTimeText(comment.CreateDateTime));
    zanImg()->setHighlighted(comment.IsLike);
    caiImg()->setHighlighted(comment.IsTread);
    zanCount()->setText(zanCountText(comment.LikeCount));
    caiCount()->setText(caiCountText(comment.TreadCount));
    // The new text may need a different height, which also moves the vote row.
    setNeedsLayout();
}

void KQPositionCommentInfoCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // A layout pass can come before build, when there is nothing to place yet.
    if (!userName()) return;
    const double width = contentView()->bounds().width();
    const double left = kCommentCellInset * 2 + kHeadSide;
    // In a cell 320 wide, left is 60 and textWidth 250, split into 150 for the name and 100 for
    // the time. The clamp keeps the width from going negative in a cell that has no size yet.
    const double textWidth = std::max(0.0, width - left - kCommentCellInset);
    headImg()->setFrame(ui::Rect::make(kCommentCellInset, kCommentCellInset, kHeadSide, kHeadSide));
    headImgBtn()->setFrame(headImg()->frame());
    userName()->setFrame(ui::Rect::make(left, kCommentCellInset, textWidth * 0.6, kNameHeight));
    commentTime()->setFrame(
        ui::Rect::make(left + textWidth * 0.6, kCommentCellInset, textWidth * 0.4, kNameHeight));
    const double textHeight =
        std::ceil(Des::sizeWithFont(commentText()->text(), textFont(), textWidth).height);
    const double textTop = kCommentCellInset + kNameHeight + kTextTop;
    commentText()->setFrame(ui::Rect::make(left, textTop, textWidth, textHeight));
    // The votes at the right end of the row below the text: up, then down.
    const double voteTop = textTop + textHeight + kVoteRowGap;
    const double markTop = voteTop + (kVoteRowHeight - kVoteMarkSide) / 2;
    // Two groups of mark, gap and count take 58 each. At width 320 the first starts at 320 - 10 -
    // 116 = 194 and the second at 252, ending at 310, one inset from the edge.
    double x = width - kCommentCellInset - 2 * (kVoteMarkSide + 4 + kCountWidth);
    for (const auto& [mark, count, button] :
         {std::tuple{zanImg(), zanCount(), zanBtn()}, std::tuple{caiImg(), caiCount(), caiBtn()}}) {
        mark->setFrame(ui::Rect::make(x, markTop, kVoteMarkSide, kVoteMarkSide));
        count->setFrame(ui::Rect::make(x + kVoteMarkSide + 4, voteTop, kCountWidth, kVoteRowHeight));
        // The tap area reaches 4 points beyond the mark on the left and beyond the row above and
        // below, 28 high in all, because the mark alone is a small target.
        button->setFrame(
            ui::Rect::make(x - 4, voteTop - 4, kVoteMarkSide + 8 + kCountWidth, kVoteRowHeight + 8));
        x += kVoteMarkSide + 4 + kCountWidth;
    }
}

// Repeats the arithmetic of layoutSubviews, and the two must change together or rows will clip
// their votes or leave a gap. The fixed parts add up to 10 + 18 + 6 + 6 + 20 + 10 = 70, so a text
// 34 high gives 104. The cell's own width is used, which matches the layout as long as the content
// view is equally wide.
double KQPositionCommentInfoCell::fittingHeight() const {
    const double width = bounds().width();
    const double textWidth = std::max(0.0, width - kCommentCellInset * 3 - kHeadSide);
    const std::string text = model_ ? model_->Content.value_or("") : std::string();
    const double textHeight = std::ceil(Des::sizeWithFont(text, textFont(), textWidth).height);
    const double height = kCommentCellInset + kNameHeight + kTextTop + textHeight + kVoteRowGap +
                          kVoteRowHeight + kCommentCellInset;
    return std::max(height, kCommentCellInset * 2 + kHeadSide);
}

// --- Actions

void KQPositionCommentInfoCell::zan(ui::Button&) {
    vote(true);
}

void KQPositionCommentInfoCell::cai(ui::Button&) {
    vote(false);
}

// Sends the vote and leaves the record untouched until the answer is accepted, so a failed request
// needs no undoing. Tapping a mark that is already set withdraws that vote.
void KQPositionCommentInfoCell::vote(bool up) {
    auto account = KQAccountTool::account();
    if (KQAccountTool::isVisitor(account.get())) {
        KQProgressHUD::showError(kVisitorVoteText);
        return;
    }
    if (!model_) return;
    // The vote is keyed by the screen and the comment, not by this cell: a comment scrolled into
    // another cell while its vote runs is still voting there.
    auto screen = ViewController::ViewController(*this);
    const std::string id = model_->ID.value_or("");
    // The owner asked here must be the one the request is sent under below, otherwise a running
    // vote would not be found.
    if (screen ? KQBackendRequest::isRunning(*screen, kVoteAction, id) : KQBackendRequest::isRunning(*this, kVoteAction, id))
        return;
    // The request holds the record itself, since the cell may be given another comment before the
    // answer arrives.
    auto comment = model_;
    const bool withdraw = up ? comment->IsLike : comment->IsTread;
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("id", comment->ID);
    headers.emplace_back("type", std::string(up ? "1" : "2"));
    // An up tap on a comment already voted up sends type 1 with operateType 0; on any other
    // comment it sends type 1 with operateType 1.
    headers.emplace_back("operateType", std::string(withdraw ? "0" : "1"));
    KQRequest request{KQService::Center, "MemberContacts", kVoteAction, std::move(headers)};
    request.busyText = "操作中...";
    request.oneAtATime = id;
    // A weak reference, so a pending request does not keep the cell alive.
    std::weak_ptr<ui::View> weakCell = weak_from_this();
    // With 5 up votes and 2 down votes, one of the latter the user's, an accepted up vote gives 6
    // and 1; withdrawing it later gives 5 and 1. The direction and withdraw are the values fixed
    // at the tap, matching what was sent. The cell is refilled only if it still holds this very
    // record, so a reused one keeps its new comment.
    auto counted = [comment, up, withdraw, weakCell] {
        bool& mine = up ? comment->IsLike : comment->IsTread;
        int64_t& mineCount = up ? comment->LikeCount : comment->TreadCount;
        bool& other = up ? comment->IsTread : comment->IsLike;
        int64_t& otherCount = up ? comment->TreadCount : comment->LikeCount;
        if (withdraw) {
            mine = false;
            --mineCount;
        } else {
            // One vote per user: setting this one takes the other back.
            if (other) {
                other = false;
                --otherCount;
            }
            mine = true;
            ++mineCount;
        }
        // Whichever cell shows the comment now shows the new counts.
        if (auto cell = std::dynamic_pointer_cast<KQPositionCommentInfoCell>(weakCell.lock());
            cell && cell->model_ == comment)
            cell->fill();
    };
    // A cell outside any view controller acts as the owner of its own request.
    if (screen) {
        KQBackendRequest::sendAccepted(*screen, std::move(request),
                                       [counted](ui::ViewController&, const nlohmann::json&) { counted(); });
    } else {
        KQBackendRequest::sendAccepted(*this, std::move(request),
                                       [counted](KQPositionCommentInfoCell&, const nlohmann::json&) { counted(); });
    }
}

void KQPositionCommentInfoCell::headImgBtnClick(ui::Button&) {
    auto account = KQAccountTool::account();
    if (KQAccountTool::isVisitor(account.get())) {
        KQProgressHUD::showError(kVisitorChatText);
        return;
    }
    // The visitor check comes first, so visitors get the hint even on a cell without a comment.
    if (!model_) return;
    // The cell is the starting point for finding the screen, so it has to be on one when tapped.
    KQPositionChat::open(*this, model_->UserId.value_or(""), model_->RealName.value_or(""));
}
