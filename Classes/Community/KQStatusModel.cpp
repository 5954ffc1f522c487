/*
 * Turns the raw texts of a status into styled ones and keeps them in step with their source
 * fields. Each setter stores its value and calls kqx_did_assign, which restyles the one text that
 * depends on that field. attributedTextWithText does the styling: it cuts off a trailing link
 * marker, lets textParts split the rest and joins the pieces again with names in place of raw
 * mentions. Positions count UTF-16 units throughout.
 */
#include "Classes/Community/KQStatusModel.h"

#include <any>

#include "Classes/Community/KQSpecial.h"
#include "platform/base/Regex.h"
#include "platform/base/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace {

const base::Regex& statusMentionRegex() {
    // The lazy ".+?" stops at the first id in brackets, so "@A(1)@B(2)" gives two matches instead
    // of one long one.
    static const base::Regex regex = *base::Regex::make(R"(@.+?\([0-9]+\))");
    return regex;
}

// An ideographic space, "[ ", an address without brackets, " ]", at the very end.
const base::Regex& statusLinkMarkerRegex() {
    static const base::Regex regex = *base::Regex::make("\u3000\\[ [^\\[\\]]* \\]$");
    return regex;
}

// A topic as people write one into a status: "#", a few words without blanks, "#".
const base::Regex& statusTopicRegex() {
    static const base::Regex regex = *base::Regex::make(R"(#[^#\s]{1,20}#)");
    return regex;
}

constexpr const char* kStatusLinkLabel = "📎网页链接";

// UTF-16 length of the first character, so that an attribute set on it covers a whole pair.
size_t firstStyledCharacterUnits(const std::string& text) {
    // A one-unit prefix comes back empty when the first character is a surrogate pair, as the
    // paperclip is in a text that is only a link. The caller passes no empty text.
    return base::text::utf16Prefix(text, 1).empty() ? 2 : 1;
}

}  // namespace

void KQStatusModel::showQuoted(ui::Label& label, std::string_view text) {
    if (text.empty()) {
        label.setText("");
        return;
    }
    ui::AttributedString shown = attributedTextWithText(text, label.textColor(), label.font().pointSize());
    label.setText(shown.string());
    label.setAttributedText(std::move(shown));
}

std::vector<KQTextPart> KQStatusModel::textParts(std::string_view text) {
    std::vector<KQTextPart> parts;
    const size_t length = base::text::utf16Length(text);
    size_t plainStart = 0;
    // Adds the stretch from plainStart to end, or nothing when two mentions touch. "hi @A(12)!"
    // gives "hi " at 0, the mention at 3 with length 6 and "!" at 9.
    auto addPlain = [&](size_t end) {
        if (end > plainStart)
            parts.push_back({base::text::utf16Substring(text, plainStart, end - plainStart),
                             {plainStart, end - plainStart},
                             false});
    };
    for (const auto& match : statusMentionRegex().findAll(text)) {
        if (match.length == 0) continue;
        addPlain(match.location);
        parts.push_back({base::text::utf16Substring(text, match.location, match.length),
                         {match.location, match.length},
                         true});
        plainStart = match.location + match.length;
    }
    addPlain(length);
    return parts;
}

ui::AttributedString KQStatusModel::attributedTextWithText(std::string_view text, const ui::Color& color,
                                                           double fontSize, bool linkMarker) {
    if (text.empty()) return {};
    std::string body(text);
    std::string url;
    if (linkMarker) {
        auto markers = statusLinkMarkerRegex().findAll(body);
        // The frame takes five units: the ideographic space, "[ " and " ]". A marker at 4 with
        // length 15 thus holds an address of 10 units from 7 on. With no address inside, the
        // marker is still cut off, but url stays empty and no label is added.
        if (!markers.empty() && markers.front().length >= 5) {
            const auto& marker = markers.front();
            url = base::text::utf16Substring(body, marker.location + 3, marker.length - 5);
            body = base::text::utf16Prefix(body, marker.location);
        }
    }

    ui::AttributedString result;
    ui::TextAttributes plain;
    plain.foregroundColor = color;
    ui::TextAttributes accent;
    accent.foregroundColor = mentionColor();
    KQSpecialList specials;
    for (const KQTextPart& part : textParts(body)) {
        if (part.special) {
            const std::string name = KQTextPart::mentionName(part.text);
            // The range starts at the length before the name is appended, so it fits the shown
            // text. The raw mention is kept because the user id is in it.
            specials.push_back(std::make_shared<KQSpecial>(
                KQSpecial{part.text, {result.length(), base::text::utf16Length(name)}, {}}));
            result.append(name, accent);
        } else if (part.text.starts_with(":")) {
            result.append("：" + part.text.substr(1), plain);
        } else {
            result.append(part.text, plain);
        }
    }
    if (!url.empty()) {
        specials.push_back(std::make_shared<KQSpecial>(
            KQSpecial{url, {result.length(), base::text::utf16Length(kStatusLinkLabel)}, {}}));
        result.append(kStatusLinkLabel, accent);
    }
    // Set after the last append so that it covers the whole text. Topics are then searched in the
    // result, since replacing the mentions has moved the positions.
    result.setFont(ui::Font::systemFont(fontSize));
    // A topic wraps as a whole: its closing "#" alone on the next line reads as a stray sign.
    for (const auto& topic : statusTopicRegex().findAll(result.string()))
        result.setKeepsTogether({topic.location, topic.length});
    // A text that was only a marker without an address is empty here and has no character to carry
    // the list.
    if (!result.empty())
        result.setCustom(kKQSpecialsAttribute, specials, {0, firstStyledCharacterUnits(result.string())});
    return result;
}

// Up to three names are all written and the total is the size of the list; count and full matter
// only from the fourth name on. Five names with a count of 8 give three names and "等8人", or with
// full all five and no total.
std::string KQStatusModel::setupsStr(const std::vector<std::string>& mentions, int64_t count, bool full) {
    switch (mentions.size()) {
        case 0:
            return "";
        case 1:
            return mentions[0] + "等1人";
        case 2:
            return mentions[0] + "、" + mentions[1] + "等2人";
        case 3:
            return mentions[0] + "、" + mentions[1] + "、" + mentions[2] + "等3人";
        default:
            break;
    }
    if (!full)
        return mentions[0] + "、" + mentions[1] + "、" + mentions[2] + "等" + std::to_string(count) + "人";
    std::string line;
    for (const auto& mention : mentions) line += (line.empty() ? "" : "、") + mention;
    return line;
}

std::optional<ui::AttributedString> KQStatusModel::lineOf(const std::vector<std::string>& list,
                                                          int64_t count) const {
    if (list.empty()) return std::nullopt;
    // The flag is read at this moment, so a line made before it was set stays short until its list
    // is assigned again.
    return attributedTextWithText(setupsStr(list, count, isCheckDetailStatus), ui::Color::lightGray(), 13);
}

void KQStatusModel::setDynamicConyent(std::string text) {
    DynamicConyent = std::move(text);
    kqx_did_assign("DynamicConyent");
}

void KQStatusModel::setForwardingDynamicConyent(std::string text) {
    ForwardingDynamicConyent = std::move(text);
    kqx_did_assign("ForwardingDynamicConyent");
}

void KQStatusModel::setCollectDynamiclist(std::vector<std::string> list) {
    CollectDynamiclist = std::move(list);
    kqx_did_assign("CollectDynamiclist");
}

void KQStatusModel::setWatchTopDynamiclist(std::vector<std::string> list) {
    WatchTopDynamiclist = std::move(list);
    kqx_did_assign("WatchTopDynamiclist");
}

void KQStatusModel::setTOPReviewList(std::vector<KQCommentModel> list) {
    TOPReviewList = std::move(list);
    kqx_did_assign("TOPReviewList");
}

// Names other than these five change nothing. A line takes the count as it stands now, so
// ForwardingCount or TopCount must be set before its list.
void KQStatusModel::kqx_did_assign(std::string_view field) {
    if (field == "DynamicConyent") {
        attributedText = attributedTextWithText(DynamicConyent, textColor(), 15);
    } else if (field == "ForwardingDynamicConyent") {
        retweetedAttributedText = attributedTextWithText(ForwardingDynamicConyent, textColor(), 15);
    } else if (field == "CollectDynamiclist") {
        zhuanfaAttributedText = lineOf(CollectDynamiclist, ForwardingCount);
    } else if (field == "WatchTopDynamiclist") {
        zanAttributedText = lineOf(WatchTopDynamiclist, TopCount);
    } else if (field == "TOPReviewList") {
        for (const auto& comment : TOPReviewList)
            commentReply.push_back(attributedTextWithText(comment.Content, textColor(), 13));
    }
}
