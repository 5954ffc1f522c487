/*
 * Builds one job row, fills it from a shared item and places its views by hand. make and setModel
 * both go through build, which adds the views to the content view and keeps weak references to
 * them. setModel turns the item's fields into texts and asks for a new layout; layoutSubviews then
 * computes the frames from those texts and from whether the tick is visible. Layout therefore
 * relies on setModel having run, and a list that shows the tick must do so before the row is laid
 * out. The helpers at the top draw the tick images and size the tags.
 */
#include "Classes/Jobs/KQSearchResultCell.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Classes/Kit/categories/NSString+DesMeasure.h"
#include "Classes/Kit/categories/UIImage+Color.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/widgets/KQAuthenticatedMark.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/Date.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

// Matched against the item's display tag as a whole, so the text must equal what the item carries
// for the mark to appear.
constexpr const char* kAuthenticated = "认证企业";
constexpr double kResultCellInset = 10;
constexpr double kTickWidth = 30;
constexpr double kResultLogoSide = 60;
constexpr double kResultTagHeight = 20;
constexpr double kResultTagGap = 6;
constexpr double kAuthenticatedMarkSide = KQAuthenticatedMark::kSide;

ui::Font tagFont() {
    return ui::Font::systemFont(11);
}

// Distance from point p to the segment from a to b. The projection t is clamped to 0..1, so a
// point beyond an end is measured to that end: for (0,0)-(10,0) and the point (13,4), t goes from
// 1.3 to 1 and the result is 5. The two ends must differ, since their squared distance is the
// divisor.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A round mark of side points: a ring, or a filled disc with a white check in it.
std::shared_ptr<const ui::Image> roundMark(double side, const ui::Color& color, bool filled) {
    constexpr int kScale = 2;
    // All the drawing below is in pixels, not points: a side of 20 gives n = 40, r = 20 and a
    // stroke of 2.4.
    const int n = static_cast<int>(side * kScale);
    const double r = n / 2.0, stroke = kScale * 1.2;
    std::vector<uint32_t> pixels(static_cast<size_t>(n) * n, 0);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Measured from the pixel's centre, which keeps the shape symmetric in the square.
            const double px = x + 0.5, py = y + 0.5;
            const double d = std::hypot(px - r, py - r);
            uint32_t& pixel = pixels[static_cast<size_t>(y) * n + x];
            if (!filled) {
                // With a side of 20 the ring covers distances 17.6 to 20 from the centre; pixels
                // that match nothing keep their initial 0.
                if (d <= r && d >= r - stroke) pixel = Color::opaquePixel(color);
                continue;
            }
            if (d > r) continue;
            // The check is two strokes sharing the corner (0.44n, 0.68n), so they join without a
            // gap. The stroke value counts on both sides of the line here, which makes the check
            // twice as thick as the ring.
            const bool check = segmentDistance(px, py, 0.28 * n, 0.52 * n, 0.44 * n, 0.68 * n) <= stroke ||
                               segmentDistance(px, py, 0.44 * n, 0.68 * n, 0.74 * n, 0.34 * n) <= stroke;
            pixel = Color::opaquePixel(check ? ui::Color::white() : color);
        }
    }
    return ui::Image::fromPixels(n, n, std::move(pixels), kScale);
}

std::shared_ptr<ui::Button> addRowTag(ui::View& parent, const std::string& outlet) {
    auto tag = std::make_shared<ui::Button>();
    tag->setAccessibilityLabel(outlet);
    tag->titleLabel()->setFont(tagFont());
    tag->setTitleColor(ui::Color::darkGray());
    tag->layer().borderWidth = 0.5;
    tag->layer().borderColor = ui::Color::lightGray();
    tag->layer().cornerRadius = 3;
    // The tag is a button used only for its look; it takes no touches of its own.
    tag->setUserInteractionEnabled(false);
    parent.addSubview(tag);
    return tag;
}

// The tags sit side by side at their titles' widths; a tag without a title takes no room.
double placeTag(ui::Button& tag, double x, double y, double right) {
    const std::string title = tag.titleForState(ui::ControlStateNormal).value_or("");
    tag.setHidden(title.empty());
    // Returning x unchanged closes the gap, so the next tag starts where this one would have
    // stood. The hidden flag is set on each call, so a reused row shows the tag again once it has
    // a title.
    if (title.empty()) return x;
    // The tag's own measurement of its title, which its layout then reuses.
    const double width = std::min(tag.sizeThatFits({}).width + 12, std::max(0.0, right - x));
    // The 12 extra points pad the title, and the width is capped by the room left. With x = 80,
    // right = 240 and a title 28 wide, the tag is 40 wide and the next one starts at 126. Past the
    // right edge the width is 0, never negative.
    tag.setFrame(ui::Rect::make(x, y, width, kResultTagHeight));
    return x + width + kResultTagGap;
}

}  // namespace

KQSearchResultCell::KQSearchResultCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<KQSearchResultCell> KQSearchResultCell::make(std::string reuseIdentifier) {
    auto cell =
        std::make_shared<KQSearchResultCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Construction alone adds no outlets; they are added here, once the cell exists.
    cell->build();
    return cell;
}

void KQSearchResultCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}

void KQSearchResultCell::build() {
    // The title label stands for the whole set of outlets. Without this check each setModel would
    // add another set of views on top of the old one.
    if (positonName()) return;
    auto& content = *contentView();
    auto logo = std::make_shared<ui::ImageView>();
    logo->setAccessibilityLabel("companyImg");
    logo->layer().cornerRadius = 4;
    // A logo still loading, or none, leaves a quiet square rather than a hole.
    logo->setBackgroundColor(ui::Color::groupTableViewBackground());
    logo->setClipsToBounds(true);
    content.addSubview(logo);
    // The member is only a weak reference; the content view's hold on its subviews keeps the
    // outlet alive.
    companyImg_ = logo;

    positonName_ = KQFormControls::label(content, "positonName", {}, 16, ui::Color::black());
    companyName_ = KQFormControls::label(content, "companyName", {}, 13, ui::Color::darkGray());
    createDate_ =
        KQFormControls::label(content, "createDate", {}, 12, ui::Color::gray(), ui::TextAlignment::Right);
    salary_ = KQFormControls::label(content, "salary", {}, 14, ui::Color::rgb255(250, 100, 40),
                                    ui::TextAlignment::Right);
    distance_ =
        KQFormControls::label(content, "distance", {}, 12, ui::Color::gray(), ui::TextAlignment::Right);
    postCity_ = addRowTag(content, "postCity");
    experienceYear_ = addRowTag(content, "experienceYear");
    academicRequirements_ = addRowTag(content, "academicRequirements");
    jobType_ = addRowTag(content, "jobType");

    auto mark = std::make_shared<ui::ImageView>(KQAuthenticatedMark::image(kAuthenticatedMarkSide));
    mark->setAccessibilityLabel("tagImg");
    mark->setHidden(true);
    content.addSubview(mark);
    tagImg_ = mark;

    auto tick = std::make_shared<ui::Button>();
    tick->setAccessibilityLabel("selectedBtn");
    tick->setImage(roundMark(20, ui::Color::lightGray(), false), ui::ControlStateNormal);
    tick->setImage(roundMark(20, KQThemeColor(), true), ui::ControlStateSelected);
    tick->setHidden(true);
    content.addSubview(tick);
    selectedBtn_ = tick;
}

std::string KQSearchResultCell::createDateText(const std::optional<std::string>& createDateTime) {
    if (!createDateTime) return {};
    const std::optional<base::Date> date = base::dates::parse(*createDateTime, "yyyy-MM-dd");
    return date ? base::dates::format(*date, "MM月dd日") : std::string();
}

std::string KQSearchResultCell::cityText(const std::optional<std::string>& area) {
    if (!area) return "未填写";
    // Without a blank, find gives npos and substr keeps the whole text, so "广东-深圳" also yields
    // "深圳".
    const std::string region = area->substr(0, area->find(' '));
    return base::text::split(region, "-").back();
}

std::string KQSearchResultCell::distanceText(const std::optional<std::string>& distance) {
    if (!distance || distance->empty()) return {};
    const double kilometres = base::text::doubleValue(*distance);
    // The unit is chosen before rounding: "0.35" reads "350米", and "0.9996" reads "1000米" rather
    // than "1.0千米".
    if (kilometres < 1) return base::text::format("%.0lf米", kilometres * 1000);
    return base::text::format("%.1lf千米", kilometres);
}

void KQSearchResultCell::setModel(std::shared_ptr<KQSearResultModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    // A cell the table made by plain construction gets its outlets here.
    build();
    KQSearResultModel& item = *model_;
    if (auto logo = companyImg())
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*logo, item.getCompanyUrl().value_or(""),
                                                        ui::ImageBox(kResultLogoSide, kResultLogoSide),
                                                        KQLoadeRemoteImage::PictureOf::Company);
    positonName()->setText(item.PostName.value_or(""));
    companyName()->setText(item.CompanyName.value_or(""));
    createDate()->setText(createDateText(item.CreateDateTime));
    salary()->setText(item.FormatPayroll().value_or(""));
    // Set on every fill, so a reused row does not keep the mark of its previous item.
    tagImg()->setHidden(item.DisplayTag != kAuthenticated);
    postCity()->setTitle(cityText(item.getArea()));
    // Written into the shared item: the details opened from this row show the same texts.
    if (item.AcademicRequirements.value_or("").empty()) item.AcademicRequirements = kAnyRequirement;
    if (item.ExperienceYear.value_or("").empty()) item.ExperienceYear = kAnyRequirement;
    // The titles must follow the defaults above, or an empty requirement would lose its tag. The
    // job type has no default, so placeTag hides it when empty.
    experienceYear()->setTitle(item.ExperienceYear);
    academicRequirements()->setTitle(item.AcademicRequirements);
    jobType()->setTitle(item.JobType);
    distance()->setText(distanceText(item.distance));
    // The company name's width, the mark beside it and the tag widths all depend on the new texts.
    setNeedsLayout();
}

void KQSearchResultCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (!positonName()) return;
    const double width = contentView()->bounds().width();
    auto tick = selectedBtn();
    double left = kResultCellInset;
    if (tick && !tick->isHidden()) {
        tick->setFrame(ui::Rect::make(0, (kRowHeight - kTickWidth) / 2, kTickWidth, kTickWidth));
        // A visible tick takes the leftmost 30 points, so the logo starts at 30 instead of 10 and
        // everything measured from it moves along.
        left = kTickWidth;
    }
    companyImg()->setFrame(ui::Rect::make(left, 10, kResultLogoSide, kResultLogoSide));
    // For a content width of 320 without the tick, x is 80, right is 310 and textWidth is 140;
    // with the tick they are 100, 310 and 120.
    const double x = left + kResultLogoSide + kResultCellInset;
    const double right = width - kResultCellInset;
    const double sideWidth = 90;
    const double textWidth = std::max(0.0, right - sideWidth - x);

    positonName()->setFrame(ui::Rect::make(x, 10, textWidth, 20));
    createDate()->setFrame(ui::Rect::make(right - sideWidth, 10, sideWidth, 20));

    auto company = companyName();
    // The name takes its measured width, but room for the mark and a 4-point gap is held back, so
    // a long name cannot push the mark into the salary column. The room is kept even while the
    // mark is hidden.
    const double companyWidth = std::min(Des::sizeWithFont(company->text(), company->font()).width,
                                         std::max(0.0, textWidth - kAuthenticatedMarkSide - 4));
    company->setFrame(ui::Rect::make(x, 36, companyWidth, 18));
    tagImg()->setFrame(
        ui::Rect::make(x + companyWidth + 4, 38, kAuthenticatedMarkSide, kAuthenticatedMarkSide));
    salary()->setFrame(ui::Rect::make(right - sideWidth, 36, sideWidth, 18));

    // The last 70 points belong to the distance, whether or not it has a text.
    const double tagsRight = right - 70;
    double tagX = x;
    // Each call returns the start of the next tag, so the order here is also the priority: when
    // room runs out, the later tags shrink first.
    for (const auto& tag : {postCity(), experienceYear(), academicRequirements(), jobType()})
        tagX = placeTag(*tag, tagX, 62, tagsRight);
    distance()->setFrame(ui::Rect::make(right - 70, 62, 70, kResultTagHeight));
}
