#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Community/KQCommentModel.h"
#include "Classes/Community/KQTextPart.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"

namespace ui {
class Label;
}  // namespace ui

// One status of the community as the service sends it, with the styled texts its views show.
// Built with base::recordFromJson / recordsFromJson: the mapper assigns the fields in the
// order declared below and calls kqx_did_assign after each, which styles the texts once, so
// layout and drawing never parse text. The counts come before the lists whose lines name them.
//
// Screens that change a status in place go through the setters, so the styled texts follow.
// Assigning a source field directly leaves its styled text stale.
//
// Main thread only.
struct KQStatusModel {
    std::string UserHeadPath;
    std::string UserName;
    std::string LevelName;
    std::string LevelId;
    std::string CreateDateTime;
    std::string DynamicConyent;
    std::vector<std::string> DynamicPic;
    std::string ForwardingDynamicConyent;
    std::vector<std::string> ForwardingDynamicPic;
    int64_t ForwardingCount = 0;
    int64_t TopCount = 0;
    std::string IsWatch;
    int64_t ReviewCount = 0;
    std::vector<std::string> CollectDynamiclist;
    std::vector<std::string> WatchTopDynamiclist;
    std::vector<KQCommentModel> TOPReviewList;
    std::string IsCollect;
    std::string IsReview;
    // "0" own status, "1" author not followed, "2" followed.
    std::string IsAttention;
    std::string FromMsg;
    int64_t CollectCount = 0;
    std::string SourceDynamicId;
    std::string MyUserIdlist;
    std::string ID;
    std::string UserId;
    std::string DynamicType;
    std::string FromUserName;
    std::string FromUserId;
    std::string FromUserHeadPath;
    std::string FromUserIdlist;

    // --- Computed from the fields above.
    ui::AttributedString attributedText;
    ui::AttributedString retweetedAttributedText;
    // The reposters line; none without reposters.
    std::optional<ui::AttributedString> zhuanfaAttributedText;
    // The likers line; none without likers.
    std::optional<ui::AttributedString> zanAttributedText;
    // One styled text per comment. Assigning TOPReviewList appends to it without emptying it
    // first: a screen that replaces the comments empties this before.
    std::vector<ui::AttributedString> commentReply;

    // --- Set by the list that shows the status.
    // The status changed: rebuild the layout of the given row and reload it.
    std::function<void(const std::shared_ptr<KQStatusModel>&, int64_t row)> myBlock;
    // A reply is asked for: the status, its row and the comment index (kCommentOnStatus for
    // the status itself).
    std::function<void(const std::shared_ptr<KQStatusModel>&, int64_t row, int64_t comment)> replyBlock;
    // The status with this id left the list.
    std::function<void(const std::string& statusId)> deleteStatusBlock;
    // Set by the detail page: lines assigned afterwards name every entry.
    bool isCheckDetailStatus = false;
    bool isCollectedStatus = false;
    bool isHomePage = false;

    static constexpr int64_t kCommentOnStatus = 10000;

    void setDynamicConyent(std::string text);
    void setForwardingDynamicConyent(std::string text);
    void setCollectDynamiclist(std::vector<std::string> list);
    void setWatchTopDynamiclist(std::vector<std::string> list);
    void setTOPReviewList(std::vector<KQCommentModel> list);

    // The styling routine of every text that shows mentions: mentions become names in the
    // accent colour, listed as tappable runs; with `linkMarker`, a trailing
    // "　[ address ]" becomes the tappable label "📎网页链接". The result lists its runs as
    // KQSpecialList under kKQSpecialsAttribute on its first character.
    [[nodiscard]] static ui::AttributedString attributedTextWithText(std::string_view text,
                                                                     const ui::Color& color, double fontSize,
                                                                     bool linkMarker = true);
    // A status quoted under a message or in the repost screen: its names and link label as the
    // feed shows them (never the raw "@name(id)" or address), in the label's own colour and
    // size. The label's row or screen handles taps; the runs are not tappable there.
    static void showQuoted(ui::Label& label, std::string_view text);
    // The text cut into mentions and the plain stretches between them, in order.
    [[nodiscard]] static std::vector<KQTextPart> textParts(std::string_view text);
    // The plain text of a likers or reposters line: up to three names and a count, or with
    // `full` every name.
    [[nodiscard]] static std::string setupsStr(const std::vector<std::string>& mentions, int64_t count,
                                               bool full = false);

    static ui::Color mentionColor() { return ui::Color::rgb255(19, 181, 177); }
    static ui::Color textColor() { return ui::Color::rgb(0, 0, 0, 0.9); }

    // For the record mapper.
    void kqx_did_assign(std::string_view field);

  private:
    [[nodiscard]] std::optional<ui::AttributedString> lineOf(const std::vector<std::string>& list,
                                                             int64_t count) const;
};

BOOST_DESCRIBE_STRUCT(KQStatusModel, (),
                      (UserHeadPath, UserName, LevelName, LevelId, CreateDateTime, DynamicConyent, DynamicPic,
                       ForwardingDynamicConyent, ForwardingDynamicPic, ForwardingCount, TopCount, IsWatch,
                       ReviewCount, CollectDynamiclist, WatchTopDynamiclist, TOPReviewList, IsCollect,
                       IsReview, IsAttention, FromMsg, CollectCount, SourceDynamicId, MyUserIdlist, ID,
                       UserId, DynamicType, FromUserName, FromUserId, FromUserHeadPath, FromUserIdlist))
