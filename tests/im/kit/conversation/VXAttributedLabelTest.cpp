/*
 * Checks a label that finds links and phone numbers in its text, colours them and tells which one
 * lies under a point. makeLabel() builds a wrapping label, attributesAt() reads the colours it
 * worked out, and pointOver() turns a character index into a point to touch. Text goes in through
 * setText(), detection stores its ranges, and colouring, highlighting, hit testing and taps all
 * work from those stored ranges. Several tests therefore look at what is kept when the text
 * changes and detection does not run.
 */
#include "im/kit/conversation/VXAttributedLabel.h"

#include <gtest/gtest.h>

#include "platform/ui/Screen.h"
#include "tests/im/kit/conversation/VXAttributedLabelTesting.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

// These values serve both as keys of the attribute dictionaries and as the mask given to
// setTextCheckingTypes().
constexpr uint64_t kLink = ui::TextCheckingTypeLink;
constexpr uint64_t kPhone = ui::TextCheckingTypePhoneNumber;
// A number, then a link: "13800138000" at 2, "www.example.com" at 14.
const std::string kNumberThenLink = "电话13800138000或www.example.com";
// Location, then length, counted in characters and not in UTF-8 bytes: the two leading Chinese
// characters take six bytes but put the number at 2. It ends before 13, one character separates
// the items, and the link runs from 14 to 28.
constexpr ui::TextRange kNumberRange{2, 11};
constexpr ui::TextRange kLinkRange{14, 15};

// Each caller passes its own amount of red, so a colour read back tells which source supplied it.
ui::TextAttributes colouredBy(double red) {
    ui::TextAttributes attributes;
    attributes.foregroundColor = ui::Color::rgb(red, 0, 0);
    return attributes;
}

// Gives normal attributes for links alone. For a phone number it answers nullopt, and the label
// then leaves the number plain instead of falling back to its defaults.
class FixedSource : public VXAttributedDataSource {
  public:
    std::optional<ui::TextAttributes> attributeDictionaryForTextType(uint64_t type) override {
        return type == kLink ? std::optional(colouredBy(0.5)) : std::nullopt;
    }
    std::optional<ui::TextAttributes> highlightedAttributeDictionaryForTextType(uint64_t) override {
        return colouredBy(0.25);
    }
};

// Writes one string per call, with a prefix for the method called, so a single comparison checks
// which reports came, in what order and with what text.
struct Recorder : VXAttributedLabelDelegate {
    std::vector<std::string> events;
    void attributedLabelDidSelectLinkWithURL(VXAttributedLabel&, const std::string& url) override {
        events.push_back("url " + url);
    }
    void attributedLabelDidSelectLinkWithPhoneNumber(VXAttributedLabel&, const std::string& number) override {
        events.push_back("phone " + number);
    }
    void attributedLabelDidTapLabel(VXAttributedLabel&, const std::string& content) override {
        events.push_back("label " + content);
    }
};

// Reading attributedText() makes the label rebuild its colours if they are out of date. The result
// is null when there is no attributed text, so callers assert before they dereference it.
const ui::TextAttributes* attributesAt(const VXAttributedLabel& label, size_t index) {
    const auto& text = label.attributedText();
    return text ? text->attributesAt(index) : nullptr;
}

using vx_testing::characterPoints;
using vx_testing::pointOver;

// The text is set last, with the font and line settings already in place. setText() without a
// second argument runs detection.
std::shared_ptr<VXAttributedLabel> makeLabel(const std::string& text, ui::Rect frame = ui::Rect::make(0, 0, 300, 40)) {
    auto label = std::make_shared<VXAttributedLabel>(frame);
    label->setFont(ui::Font::systemFont(16));
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label->setText(text);
    return label;
}

}  // namespace

TEST(VXAttributedLabel, AttributesComeFromDictionaryThenDataSourceThenDefaults) {
    const ui::Color blue = ui::Color::rgb(0, 0, 1), yellow = ui::Color::rgb(1, 1, 0);
    // The source offers red 0.5 for links in the first three rows. Row one gets 1 instead, so the
    // dictionary wins; row two gets no colour at all, so even an empty dictionary keeps the source
    // from being asked.
    const struct {
        const char* name;
        std::optional<VXTextAttributesByType> dictionary;
        bool dataSource;
        std::optional<ui::Color> link, phone;  // colours of the two items; none: plain
        bool underlined;
    } cases[] = {
        {"dictionary, link key only", VXTextAttributesByType{{kLink, colouredBy(1)}}, true, ui::Color::rgb(1, 0, 0),
         std::nullopt, false},
        {"empty dictionary hides the source", VXTextAttributesByType{}, true, std::nullopt, std::nullopt, false},
        {"data source", std::nullopt, true, ui::Color::rgb(0.5, 0, 0), std::nullopt, false},
        {"defaults", std::nullopt, false, blue, blue, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = makeLabel(kNumberThenLink);
        label->setAttributeDictionary(c.dictionary);
        if (c.dataSource) label->setAttributeDataSource(std::make_shared<FixedSource>());
        EXPECT_TRUE(label->needGenerateAttributed());  // rebuilt at the next read
        const auto* link = attributesAt(*label, kLinkRange.location);
        const auto* phone = attributesAt(*label, kNumberRange.location);
        const auto* plain = attributesAt(*label, 0);
        ASSERT_TRUE(link && phone && plain);
        // The reads above did the rebuild and cleared the flag.
        EXPECT_FALSE(label->needGenerateAttributed());
        EXPECT_EQ(link->foregroundColor, c.link);
        EXPECT_EQ(phone->foregroundColor, c.phone);
        EXPECT_EQ(link->underlineStyle == ui::UnderlineStyle::Single, c.underlined);
        if (c.underlined) EXPECT_EQ(phone->underlineColor, yellow);
        EXPECT_FALSE(plain->foregroundColor.has_value());
        EXPECT_EQ(label->text(), kNumberThenLink);
    }
}

TEST(VXAttributedLabel, HighlightUsesItsOwnSourcesForTheItemUnderThePoint) {
    auto label = makeLabel(kNumberThenLink);
    // Index 17 is the first dot of the link. Any character inside an item will do, since the whole
    // range is highlighted and not just the part touched.
    auto point = pointOver(*label, kLinkRange.location + 3);
    ASSERT_TRUE(point);
    label->setTextHighlighted(true, *point);
    EXPECT_EQ(label->rangeOfTextHighlighted(), kLinkRange);
    EXPECT_EQ(attributesAt(*label, kLinkRange.location)->foregroundColor, ui::Color::rgb(0, 1, 0));
    EXPECT_EQ(attributesAt(*label, kNumberRange.location)->foregroundColor, ui::Color::rgb(0, 0, 1));
    // Set while the highlight is on: the next read already shows the new colour, with no second
    // setTextHighlighted() call.
    label->setHighlightedAttributeDictionary(VXTextAttributesByType{{kLink, colouredBy(0.75)}});
    EXPECT_EQ(attributesAt(*label, kLinkRange.location)->foregroundColor, ui::Color::rgb(0.75, 0, 0));
    label->setTextHighlighted(false, *point);
    EXPECT_EQ(label->rangeOfTextHighlighted(), (ui::TextRange{0, 0}));
    EXPECT_EQ(attributesAt(*label, kLinkRange.location)->foregroundColor, ui::Color::rgb(0, 0, 1));
}

TEST(VXAttributedLabel, DetectionRecordsItemsInOrderAndKeepsTheLastTypeAcrossTexts) {
    auto label = makeLabel(kNumberThenLink);
    ASSERT_EQ(label->attributedStrings().size(), 2u);
    EXPECT_EQ(label->attributedStrings()[0].range, kNumberRange);
    EXPECT_EQ(label->attributedStrings()[1].range, kLinkRange);
    EXPECT_EQ(label->currentTextCheckingType(), kLink);
    label->setText("座机020-87654321");
    EXPECT_EQ(label->currentTextCheckingType(), kPhone);
    label->setText("没有号码");
    EXPECT_TRUE(label->attributedStrings().empty());
    EXPECT_EQ(label->currentTextCheckingType(), kPhone);  // never reset
    // Detection off: only the shown text changes; the results and original text stay.
    label->setText("www.example.com", false);
    EXPECT_EQ(label->originalString(), std::optional<std::string>("没有号码"));
    // The shown text is a link now, but hit testing goes by the stored results, and the run before
    // this one found nothing.
    EXPECT_EQ(label->textRangeAtPoint({5, 20}), (ui::TextRange{0, 0}));
    EXPECT_FALSE(label->textInfoAtPoint({5, 20}));
    // Only links asked for.
    label->setTextCheckingTypes(kLink);
    label->setText(kNumberThenLink);
    ASSERT_EQ(label->attributedStrings().size(), 1u);
    EXPECT_EQ(label->attributedStrings()[0].resultType, kLink);
    // Types no detector finds: the text shows plain and the last results stay.
    label->setTextCheckingTypes(1u << 3);
    label->setText("热线400-860-1234");
    EXPECT_EQ(label->text(), "热线400-860-1234");
    // The kept range belongs to the former text. The text shown now has 14 characters, with 13 as
    // its last index, so the range {14, 15} starts just past its end.
    ASSERT_EQ(label->attributedStrings().size(), 1u);
    EXPECT_EQ(label->attributedStrings()[0].range, kLinkRange);
}

TEST(VXAttributedLabel, CharacterIndexMissesBesideAboveAndBelowTheLines) {
    // Two lines of different length in a label taller than its text.
    auto label = makeLabel("www.example.com\n12", ui::Rect::make(0, 0, 300, 100));
    const ui::Rect r = label->textRect();
    EXPECT_NEAR(r.midY(), 50, 0.01);
    // The same text, width and font laid out again give the line positions that the label should
    // be using.
    ui::TextLayout layout(*label->attributedText(), r.width(), label->font());
    ASSERT_EQ(layout.lines().size(), 2u);
    const auto& first = layout.lines()[0];
    const auto& second = layout.lines()[1];
    // A line's origin is on its baseline, so two points less falls within the characters.
    const double y1 = r.minY() + first.origin.y - 2, y2 = r.minY() + second.origin.y - 2;
    const struct {
        const char* name;
        ui::Point point;
        std::optional<size_t> index;
    } cases[] = {
        {"first character", {r.minX() + 1, y1}, 0},
        {"second line", {r.minX() + 1, y2}, 16},
        {"beside the short second line", {r.minX() + second.width + 3, y2}, std::nullopt},
        {"above the text", {r.minX() + 1, r.minY() - 2}, std::nullopt},
        {"below the last line", {r.minX() + 1, r.maxY() + 2}, std::nullopt},
        {"outside the bounds", {-1, y1}, std::nullopt},
    };
    // The first line holds 15 characters and a line break, which puts the second line's first
    // character at 16. The point beside "12" is still within the text's rectangle, as the first
    // line is wider, yet it must find nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(label->characterIndexAtPoint(c.point), c.index);
    }
    EXPECT_EQ(label->textInfoAtPoint({r.minX() + 1, y1})->text, "www.example.com");
    EXPECT_EQ(label->textInfoAtPoint({r.minX() + 1, y1})->textCheckingType, kLink);
    EXPECT_FALSE(label->textInfoAtPoint({r.minX() + 1, y2}));
}

TEST(VXAttributedLabel, CentredTextRectAndTailTruncationMeasuredAsWrapping) {
    auto centred = makeLabel("短", ui::Rect::make(0, 0, 200, 50));
    centred->setTextAlignment(ui::TextAlignment::Center);
    EXPECT_NEAR(centred->textRect().midX(), 100, 0.01);
    EXPECT_NEAR(centred->textRect().midY(), 25, 0.01);

    // One line shown, tail truncated: the end of that line finds the character laid out
    // there by word wrapping, not the ellipsis.
    const std::string text = "面试地址在珠宝大厦十二层请准时到达谢谢www.example.com";
    auto label = makeLabel(text, ui::Rect::make(0, 0, 120, 30));
    label->setNumberOfLines(1);
    label->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    const ui::Rect r = label->textRect();
    ui::AttributedString plain(text);
    ui::TextLayout wrapped(plain, r.width(), label->font());
    // Without a second line there would be no truncation to test.
    ASSERT_GT(wrapped.lines().size(), 1u);
    const auto& line = wrapped.lines()[0];
    // One point inside the right edge, where the last character of the wrapped line lies.
    const auto index = label->characterIndexAtPoint({r.minX() + line.width - 1, r.midY()});
    EXPECT_EQ(index, line.range.end() - 1);
}

TEST(VXAttributedLabel, TapsReportTheItemUnderTheFingerElseTheWholeText) {
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    // The label sits away from the window's corner, so label points must be converted to window
    // points before a tap.
    auto label = makeLabel(kNumberThenLink, ui::Rect::make(10, 100, 320, 40));
    label->setUserInteractionEnabled(true);
    window->addSubview(label);
    auto recorder = std::make_shared<Recorder>();
    label->delegate = recorder;
    ui::testing::Driver driver;
    // Returns nothing because ASSERT_TRUE needs a void function; a failed assert leaves just this
    // lambda, and the test goes on.
    auto tapIndex = [&](size_t index) {
        auto p = pointOver(*label, index);
        ASSERT_TRUE(p) << index;
        driver.tapAt(label->convertPointToView(*p, nullptr));
    };
    tapIndex(kNumberRange.location + 1);
    tapIndex(kLinkRange.end() - 1);
    tapIndex(0);
    // Two points from the right edge, past the end of the text, counts as a tap on the label as a
    // whole.
    driver.tapAt(label->convertPointToView({label->bounds().width() - 2, 20}, nullptr));
    // Detection switched off: the last run's results still answer.
    label->setText(kNumberThenLink, false);
    tapIndex(kNumberRange.location);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"phone 13800138000", "url http://www.example.com",
                                                          "label " + kNumberThenLink, "label " + kNumberThenLink,
                                                          "phone 13800138000"}));
    // Setting the text twice has not added a second recogniser, which would report taps twice.
    EXPECT_EQ(label->gestureRecognizers().size(), 1u);
}
