/*
 * Shows one position: a table whose header view carries the position's facts, welfare tags and
 * company data, and whose rows are the comments. loadView creates the views, viewDidLoad connects
 * them and fills them from model_, and fitTableHeader places the header's content from top to
 * bottom. The height of the welfare tags comes back as a content size change and leads to a new
 * fit. Comments arrive in commentArray_ through a delayed request, and a newly sent one goes to
 * its front. model_ and isHiddenBottomView_ have to be set before the view loads, because
 * viewDidLoad reads them.
 */
#include "Classes/Jobs/KQPositionDetailsController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "Classes/Foundation/KQShowLocationViewController.h"
#include "Classes/Jobs/KQPositionActions.h"
#include "Classes/Jobs/KQPositionCommentInfoCell.h"
#include "Classes/Jobs/KQPositionCommentInfoModel.h"
#include "Classes/Jobs/KQPositionCommentView.h"
#include "Classes/Jobs/KQSearchResultCell.h"
#include "Classes/Jobs/KQSimpleTextCollectionViewCell.h"
#include "Classes/Kit/categories/NSString+DesMeasure.h"
#include "Classes/Kit/categories/UIImage+Color.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQAuthenticatedMark.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Text.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

// Left and right margin of the header's content; a table 320 points wide leaves 290 between them.
constexpr double kPositionMargin = 15;
constexpr double kLineHeight = 22;
constexpr double kHeaderTagHeight = 22;
constexpr double kHeaderTagGap = 8;
// Values start this far right of the margin, at x 85, whatever the width of their caption's text.
constexpr double kCaptionWidth = 70;
constexpr double kSectionTitleHeight = 34;
constexpr double kWelfareItemHeight = 21;
// Added once to the measured width of a welfare text, not once for each side.
constexpr double kWelfarePadding = 16;
constexpr double kCommentsHeaderHeight = 40;
constexpr double kBadgeSide = KQAuthenticatedMark::kSide;

// fitTableHeader measures the duties and requirements with this font, while buildHeader sets their
// labels to size 14 on its own; change both together, or the measured heights no longer fit the
// text.
ui::Font positionBodyFont() {
    return ui::Font::systemFont(14);
}

// The tag gets no frame here: fitTableHeader sizes it to its title and hides it while the title is
// empty.
std::shared_ptr<ui::Button> addHeaderTag(ui::View& parent, const std::string& outlet) {
    auto tag = std::make_shared<ui::Button>();
    tag->setAccessibilityLabel(outlet);
    tag->titleLabel()->setFont(ui::Font::systemFont(12));
    tag->setTitleColor(ui::Color::darkGray());
    tag->layer().borderWidth = 0.5;
    tag->layer().borderColor = ui::Color::lightGray();
    tag->layer().cornerRadius = 3;
    parent.addSubview(tag);
    return tag;
}

// A grey caption left of a value label ("邮箱" beside the e-mail); its outlet is the value's
// name with "Caption".
std::shared_ptr<ui::Label> addCaption(ui::View& parent, const std::string& outlet, const std::string& text) {
    auto caption = KQFormControls::label(parent, outlet + "Caption", {}, 14, ui::Color::gray());
    caption->setText(text);
    return caption;
}

// The outlet name has to match the one fitTableHeader looks up, since buildHeader files the title
// in headerParts_ under it.
std::shared_ptr<ui::Label> addSectionTitle(ui::View& parent, const std::string& outlet,
                                           const std::string& text) {
    auto title = KQFormControls::label(parent, outlet, {}, 15, ui::Color::black());
    title->setFont(ui::Font::boldSystemFont(15));
    title->setText(text);
    return title;
}

}  // namespace

std::optional<std::string> KQPositionDetailsController::pageName() const {
    return kPageName;
}

void KQPositionDetailsController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQPositionDetailsController>(); });
    // setupReplyView loads the composer by its nib name, so the nib has to be registered before
    // this screen opens.
    KQPositionCommentView::registerNib();
}

KQPositionDetailsController::KQPositionDetailsController() = default;

// Takes back three things viewDidLoad set up under this: the keyboard observer, the delayed
// comment request and the scroll observer. The collection view is checked because a screen whose
// view was not loaded has none.
KQPositionDetailsController::~KQPositionDetailsController() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    base::cancelPerforms(this);
    if (auto collection = benefitsCollectionView()) collection->removeScrollObserver(this);
}

// --- Texts

std::string KQPositionDetailsController::cityTitle(const KQPositionDetailsModel& model) {
    // A position without a city gives an empty title, for which fitTableHeader hides the tag.
    return model.PostCity ? KQSearchResultCell::cityText(model.PostCity) : std::string();
}

std::vector<std::string> KQPositionDetailsController::benefitsOf(const KQPositionDetailsModel& model) {
    // A missing and an empty welfare text are treated alike and give no tags; "a,b" gives two, in
    // that order.
    if (!model.Welfare || model.Welfare->empty()) return {};
    return base::text::split(*model.Welfare, ",");
}

// --- The view

void KQPositionDetailsController::loadView() {
    ui::ViewController::loadView();
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    const ui::Rect b = root.bounds();

    // The table stops kBottomBarHeight above the lower edge to leave room for the bottom view;
    // viewDidLoad gives that strip back when the bar is hidden.
    auto table = std::make_shared<ui::TableView>(
        ui::Rect::make(0, 0, b.width(), b.height() - kBottomBarHeight), ui::TableViewStyle::Plain);
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    KQPositionCommentInfoCell::registerWithTable(*table);
    root.addSubview(table);
    tableView_ = table;

    // The height of 400 is provisional; fitTableHeader replaces it with the height the content
    // adds up to.
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, b.width(), 400));
    header->setAccessibilityLabel("tableHeaderView");
    header->setBackgroundColor(ui::Color::white());
    buildHeader(*header);
    headerView_ = header;
    table->setTableHeaderView(header);

    auto bottom = std::make_shared<ui::View>(
        ui::Rect::make(0, b.height() - kBottomBarHeight, b.width(), kBottomBarHeight));
    bottom->setAccessibilityLabel("bottomView");
    bottom->setBackgroundColor(ui::Color::white());
    bottom->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    root.addSubview(bottom);
    bottomView_ = bottom;
}

// Labels and tags start with empty frames, since their places depend on texts and a width that are
// known later; the order of creation does not decide the layout. The names given here do matter:
// fitTableHeader finds captions and section titles through them.
void KQPositionDetailsController::buildHeader(ui::View& header) {
    auto name = KQFormControls::label(header, "positionName", {}, 18, ui::Color::black());
    name->setFont(ui::Font::boldSystemFont(18));
    positionName_ = name;
    salary_ = KQFormControls::label(header, "salary", {}, 16, ui::Color::rgb255(250, 100, 40));
    auto cityButton = addHeaderTag(header, "city");
    cityButton->addTarget(this, ui::ControlEventTouchUpInside,
                          KQFormControls::action(*this, &KQPositionDetailsController::showPostAddress));
    city_ = cityButton;
    workExperience_ = addHeaderTag(header, "workExperience");
    educationalBackground_ = addHeaderTag(header, "educationalBackground");
    jobType_ = addHeaderTag(header, "jobType");
    // Only the city reacts to a tap, by opening the map; the other three share its look and take
    // no touches.
    for (const auto& tag : {workExperience(), educationalBackground(), jobType()})
        tag->setUserInteractionEnabled(false);

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->minimumInteritemSpacing = 8;
    layout->minimumLineSpacing = 8;
    auto collection = std::make_shared<ui::CollectionView>(
        ui::Rect::make(kPositionMargin, 0, header.bounds().width() - 2 * kPositionMargin, 0), layout);
    collection->setAccessibilityLabel("benefitsCollectionView");
    collection->setBackgroundColor(ui::Color::white());
    // The collection is made as tall as its content by scrollViewContentSizeDidChange and
    // fitTableHeader, so scrolling is left to the table around it.
    collection->setScrollEnabled(false);
    collection->registerClass<KQSimpleTextCollectionViewCell>(
        KQSimpleTextCollectionViewCell::kReuseIdentifier);
    header.addSubview(collection);
    benefitsCollectionView_ = collection;

    // Files captions and section titles, which have no member of their own, under their
    // accessibility label, so that byName in fitTableHeader finds them again.
    auto part = [this](const std::shared_ptr<ui::View>& view) {
        headerParts_[view->accessibilityLabel()] = view;
    };
    part(addSectionTitle(header, "jobDescriptionsTitle", "职位描述"));
    auto duties = KQFormControls::label(header, "jobDescriptions", {}, 14, ui::Color::darkGray());
    duties->setNumberOfLines(0);
    jobDescriptions_ = duties;
    part(addSectionTitle(header, "jobRequirementsTitle", "任职要求"));
    auto requirements = KQFormControls::label(header, "jobRequirements", {}, 14, ui::Color::darkGray());
    requirements->setNumberOfLines(0);
    jobRequirements_ = requirements;
    part(addSectionTitle(header, "companyTitle", "公司信息"));
    companyName_ = KQFormControls::label(header, "companyName", {}, 15, ui::Color::black());
    auto badge = std::make_shared<ui::ImageView>(KQAuthenticatedMark::image(kBadgeSide));
    badge->setAccessibilityLabel("vIcon");
    // Stays hidden until fillHeader finds the position marked kAuthenticated, so a screen without
    // a model shows no mark.
    badge->setHidden(true);
    header.addSubview(badge);
    vIcon_ = badge;
    part(addCaption(header, "companyAddress", "工作地点"));
    companyAddress_ = KQFormControls::label(header, "companyAddress", {}, 14, ui::Color::darkGray());
    part(addCaption(header, "companyEmail", "邮箱"));
    companyEmail_ = KQFormControls::label(header, "companyEmail", {}, 14, ui::Color::darkGray());
    part(addCaption(header, "companyTel", "电话"));
    companyTel_ = KQFormControls::label(header, "companyTel", {}, 14, ui::Color::darkGray());
    part(addCaption(header, "companyNature", "公司性质"));
    companyNature_ = KQFormControls::label(header, "companyNature", {}, 14, ui::Color::darkGray());
    part(addCaption(header, "companySize", "公司规模"));
    companySize_ = KQFormControls::label(header, "companySize", {}, 14, ui::Color::darkGray());
}

void KQPositionDetailsController::viewDidLoad() {
    auto self = std::static_pointer_cast<KQPositionDetailsController>(shared_from_this());
    auto table = tableView();
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));

    auto bottom = bottomView();
    // With the bar hidden, the table takes over its strip and a comment button is added to the
    // navigation bar. Otherwise the action bar is built, but only for a model; without one the
    // bottom view stays empty.
    if (isHiddenBottomView_) {
        bottom->setHidden(true);
        bottomViewHeight_ = 0;
        table->setFrame(view()->bounds());
        auto button = ui::Button::make(ui::ButtonType::System, ui::Rect::make(0, 0, 60, 44));
        button->setAccessibilityLabel("commentBarButton");
        button->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Right;
        button->setTitle("评论");
        button->titleLabel()->setFont(ui::Font::boldSystemFont(17));
        button->setTitleColor(ui::Color::rgb255(253, 95, 57));
        button->addTarget(this, ui::ControlEventTouchUpInside,
                          KQFormControls::action(*this, &KQPositionDetailsController::commentBtnClick));
        auto item = std::make_shared<ui::BarButtonItem>();
        item->customView = button;
        navigationItem().setRightBarButtonItem(item);
    } else if (model_) {
        actions_ = std::make_shared<KQPositionActions>(*this, model_);
        auto bar = actions_->makeBottomBar(bottom->bounds().width());
        bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        bottom->addSubview(bar);
    }

    auto collection = benefitsCollectionView();
    collection->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collection->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    // Zero stands for the height before the tags are laid out. It is set ahead of adding the
    // observer, and both come before fillHeader, so the first real content height differs from it
    // and leads to a fit.
    benefitsCollectionViewHeight_ = 0;
    collection->addScrollObserver(std::static_pointer_cast<ui::ScrollViewObserver>(self));

    fillHeader();

    // The request waits for kCommentsDelay instead of going out at once; the destructor cancels it
    // if it is still pending.
    base::performAfterDelay(this, kCommentsDelay,
                            base::whileAlive(*this, &KQPositionDetailsController::loadPositionCommentInfo));
    setupReplyView();
    base::NotificationCenter::defaultCenter().addObserver(
        this, ui::kKeyboardWillChangeFrameNotification,
        base::whileAlive(*this, &KQPositionDetailsController::keyboardDidChangeFrame));
}

void KQPositionDetailsController::viewDidLayoutSubviews() {
    auto header = headerView_;
    auto table = tableView();
    // Refits only when the width has changed. fitTableHeader gives the header the table's width,
    // so the next layout pass finds both equal and the refit does not set off another.
    if (header && table && header->bounds().width() != table->bounds().width()) fitTableHeader();
}

// Null when the bottom bar is hidden or there is no model, as viewDidLoad creates actions_ in
// neither case.
std::shared_ptr<ui::Button> KQPositionDetailsController::mainBtn() const {
    return actions_ ? actions_->mainBtn() : nullptr;
}

// Missing values are written as empty texts instead of being skipped, so filling the header again
// leaves no older value standing. Without a model the header keeps its empty labels.
void KQPositionDetailsController::fillHeader() {
    if (!model_) return;
    const KQPositionDetailsModel& position = *model_;
    positionName()->setText(position.PostName.value_or(""));
    salary()->setText(position.FormatPayroll().value_or(""));
    jobDescriptions()->setText(position.JobDescription.value_or(""));
    jobRequirements()->setText(position.Requirements.value_or(""));
    companyName()->setText(position.CompanyName.value_or(""));
    companyAddress()->setText(position.PostCity.value_or(""));
    companyEmail()->setText(position.getEmail().value_or(""));
    companyTel()->setText(position.getTel().value_or(""));
    companyNature()->setText(position.CompanyType.value_or(""));
    companySize()->setText(position.CompanySize.value_or(""));
    // The tag shows what cityTitle makes of PostCity; the address row above shows PostCity as it
    // stands.
    city()->setTitle(cityTitle(position));
    workExperience()->setTitle(position.ExperienceYear.value_or(""));
    educationalBackground()->setTitle(position.AcademicRequirements.value_or(""));
    jobType()->setTitle(position.JobType.value_or(""));
    vIcon()->setHidden(position.DisplayTag != kAuthenticated);

    // The array comes first because the data source methods read it during the reload. The first
    // fit gives the collection its width, on which the wrapping of the tags depends; the forced
    // layout then yields the content height, which the scroll observer stores; the second fit
    // places everything below the tags with that height.
    benefitsArray_ = benefitsOf(position);
    fitTableHeader();
    auto collection = benefitsCollectionView();
    collection->reloadData();
    collection->layoutIfNeeded();
    fitTableHeader();
}

// Works with a running y and ends by giving the header the height reached. From the start at 12
// the name ends at 38 and the salary at 62, the tag row runs from 68 to 90, and the collection
// starts at 100. It can be repeated freely: the one measure it takes from earlier layout is
// benefitsCollectionViewHeight_.
void KQPositionDetailsController::fitTableHeader() {
    auto header = headerView_;
    auto table = tableView();
    if (!header || !table) return;
    const double width = table->bounds().width();
    const double inner = std::max(0.0, width - 2 * kPositionMargin);
    double y = 12;
    // Gives a view the row from x to the right margin and moves y past it. At a width of 320 and x
    // 15 that is 290 points; the clamp keeps a very narrow table from giving a negative width.
    auto line = [&](const std::shared_ptr<ui::View>& view, double height, double x = kPositionMargin) {
        view->setFrame(ui::Rect::make(x, y, std::max(0.0, width - kPositionMargin - x), height));
        y += height;
    };
    line(positionName(), 26);
    line(salary(), kLineHeight + 2);
    y += 6;
    double x = kPositionMargin;
    // An empty tag is hidden and takes no room, so the ones after it move left.
    for (const auto& tag : {city(), workExperience(), educationalBackground(), jobType()}) {
        const std::string title = tag->titleForState(ui::ControlStateNormal).value_or("");
        tag->setHidden(title.empty());
        if (title.empty()) continue;
        // The title gets 14 points of padding, and the tag is cut at the right margin. At a width
        // of 320, a title of 30 points gives a tag of 44 at x 15; the next one starts at 67 and
        // has at most 238 points.
        const double tagWidth =
            std::min(tag->sizeThatFits({}).width + 14, std::max(0.0, width - kPositionMargin - x));
        tag->setFrame(ui::Rect::make(x, y, tagWidth, kHeaderTagHeight));
        x += tagWidth + kHeaderTagGap;
    }
    // The row's height is added even when all four tags are hidden.
    y += kHeaderTagHeight + 10;
    auto collection = benefitsCollectionView();
    collection->setFrame(ui::Rect::make(kPositionMargin, y, inner, benefitsCollectionViewHeight_));
    // The gap of 6 goes with the tags: a height of 50 moves y from 100 to 156, while no tags leave
    // it at 100.
    y += benefitsCollectionViewHeight_ + (benefitsCollectionViewHeight_ > 0 ? 6 : 0);

    // Gives null for an unknown name or a view that is gone. The three section titles go into line
    // as they come, so buildHeader has to keep filing them under these names.
    auto byName = [&](const std::string& outlet) {
        auto found = headerParts_.find(outlet);
        return found == headerParts_.end() ? nullptr : found->second.lock();
    };
    auto multiline = [&](const std::shared_ptr<ui::Label>& label) {
        // Rounded up so that the last line is not cut, and at least one line high: a text measured
        // at 50.2 points takes 51, one at 17 takes 22.
        const double height = std::ceil(Des::sizeWithFont(label->text(), positionBodyFont(), inner).height);
        line(label, std::max(height, kLineHeight));
        y += 6;
    };
    line(byName("jobDescriptionsTitle"), kSectionTitleHeight);
    multiline(jobDescriptions());
    line(byName("jobRequirementsTitle"), kSectionTitleHeight);
    multiline(jobRequirements());
    line(byName("companyTitle"), kSectionTitleHeight);
    // The name is as wide as its text so that the mark can follow it directly; the cap keeps the
    // gap and the mark inside the margins. A text of 100 points gives a name of 102 and puts the
    // mark at x 123.
    const double nameWidth = std::min(
        Des::sizeWithFont(companyName()->text(), ui::Font::systemFont(15)).width + 2, inner - kBadgeSide - 6);
    companyName()->setFrame(ui::Rect::make(kPositionMargin, y, std::max(0.0, nameWidth), kLineHeight + 2));
    vIcon()->setFrame(ui::Rect::make(kPositionMargin + nameWidth + 6, y + (kLineHeight + 2 - kBadgeSide) / 2,
                                     kBadgeSide, kBadgeSide));
    y += kLineHeight + 6;
    for (const auto& value :
         {companyAddress(), companyEmail(), companyTel(), companyNature(), companySize()}) {
        // The caption is found through the value's own label: "companyTel" leads to
        // "companyTelCaption". Renaming one in buildHeader without the other leaves the caption
        // unplaced.
        auto caption = byName(value->accessibilityLabel() + "Caption");
        if (caption) caption->setFrame(ui::Rect::make(kPositionMargin, y, kCaptionWidth, kLineHeight));
        value->setFrame(ui::Rect::make(kPositionMargin + kCaptionWidth, y,
                                       std::max(0.0, inner - kCaptionWidth), kLineHeight));
        y += kLineHeight + 2;
    }
    y += 10;
    header->setFrame(ui::Rect::make(0, 0, width, y));
    // Handed over again after the frame change, so that the table works with the height just
    // computed.
    table->setTableHeaderView(header);
}

// --- Welfare tags

int KQPositionDetailsController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(benefitsArray_.size());
}

std::shared_ptr<ui::CollectionViewCell> KQPositionDetailsController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQSimpleTextCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(
            KQSimpleTextCollectionViewCell::kReuseIdentifier, indexPath));
    const auto item = static_cast<size_t>(indexPath.item());
    if (cell && item < benefitsArray_.size()) cell->textLabel()->setText(benefitsArray_[item]);
    return cell;
}

std::optional<ui::Size> KQPositionDetailsController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& collectionView, ui::CollectionViewLayout&, const ui::IndexPath& indexPath) {
    const auto item = static_cast<size_t>(indexPath.item());
    const std::string text = item < benefitsArray_.size() ? benefitsArray_[item] : std::string();
    // The text may use the collection's width less the padding, which keeps a long tag within the
    // collection. At 290 points the text gets at most 274; a text of 52 points gives a tag 68 wide
    // and 21 high.
    const double maxWidth = std::max(0.0, collectionView.bounds().width() - kWelfarePadding);
    const ui::Size size = Des::sizeWithFont(text, ui::Font::systemFont(13), maxWidth);
    return ui::Size{size.width + kWelfarePadding, kWelfareItemHeight};
}

void KQPositionDetailsController::scrollViewContentSizeDidChange(ui::ScrollView& scrollView) {
    const double height = scrollView.contentSize().height;
    // fitTableHeader sets the collection's frame, which can bring another report; an unchanged
    // height ends that circle here.
    if (height == benefitsCollectionViewHeight_) return;
    benefitsCollectionViewHeight_ = height;
    fitTableHeader();
}

// --- The map

void KQPositionDetailsController::showPostAddress(ui::Button&) {
    if (!model_) return;
    const KQPositionDetailsModel& position = *model_;
    // The m pair is taken only when both its values are present; otherwise both come from the
    // other pair, so a latitude is never combined with the longitude of the other place.
    const bool second = position.mLatitude && position.mLongitude;
    const std::string latitude = (second ? position.mLatitude : position.Latitude).value_or("");
    const std::string longitude = (second ? position.mLongitude : position.Longitude).value_or("");
    auto map = std::make_shared<KQShowLocationViewController>();
    map->setPointTitle(position.CompanyName.value_or(""));
    map->setText(position.PostCity.value_or(""));
    map->setUserCoordinate({base::text::doubleValue(latitude), base::text::doubleValue(longitude)});
    // Without a navigation controller the tap shows nothing.
    if (auto navigation = navigationController()) navigation->pushViewController(map, true);
}

// --- Comments

void KQPositionDetailsController::loadPositionCommentInfo() {
    if (!model_) return;
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("positionId", model_->ID);
    // A comment list that does not come says nothing.
    KQBackendRequest::send(
        *this, {KQService::Center, "MemberContacts", "GetPositionCommentInfo", std::move(headers)},
        [](KQPositionDetailsController& tab, const KQAnswer& answer) {
            // Without a network the rows stay as they are. Any other outcome goes on to
            // commentsAnswered, where an answer that is not accepted empties the list.
            if (answer.outcome != KQRequestOutcome::NoNetwork) tab.commentsAnswered(answer.envelope);
        });
}

void KQPositionDetailsController::commentsAnswered(const nlohmann::json& envelope) {
    // Cleared first, so a repeated answer does not double the rows. A refused envelope, or one
    // without a userInfo array, leaves the list empty, and the table is reloaded in these cases
    // too.
    commentArray_.clear();
    if (KQBackendRequest::accepted(envelope)) {
        auto list = envelope.find("userInfo");
        if (list != envelope.end() && list->is_array()) {
            for (auto& comment : base::recordsFromJson<KQPositionCommentInfoModel>(*list))
                commentArray_.push_back(std::make_shared<KQPositionCommentInfoModel>(std::move(comment)));
        }
    }
    if (auto table = tableView()) table->reloadData();
}

void KQPositionDetailsController::setupReplyView() {
    auto reply = std::dynamic_pointer_cast<KQPositionCommentView>(
        ui::Nib::loadNibNamed(KQPositionCommentView::kNibName));
    if (!reply) return;
    const ui::Rect b = view()->bounds();
    // The extra height puts the writing area just under the tab: for a tab of 603 points the
    // composer is 800 high and its last 197 run from 603 to 800. keyboardDidChangeFrame builds its
    // offset on this.
    reply->setFrame(ui::Rect::make(0, 0, b.width(), b.height() + KQPositionCommentView::kWritingAreaHeight));
    // It follows the tab's size, its writing area staying below the tab's visible part.
    reply->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    reply->setHidden(true);
    view()->addSubview(reply);
    replyView_ = reply;
}

void KQPositionDetailsController::keyboardDidChangeFrame(const base::Notification& notification) {
    auto reply = replyView();
    if (!reply) return;
    if (auto window = view()->window()) window->setBackgroundColor(ui::Color::white());
    const double duration = notification.value<double>("duration", ui::Window::kKeyboardDuration);
    const ui::Rect end = notification.value<ui::Rect>("endFrame");
    // Moves the writing area so that it ends at the keyboard's top edge, which is counted from
    // above the top bars. If these took 64 points, a tab of 603 and a keyboard top at 409 would
    // give 409 - 197 - 64 - 603 = -455: the writing area goes from 603 up to 148 and ends at 345,
    // which is 409 with the bars.
    double offset =
        end.y() - KQPositionCommentView::kWritingAreaHeight - kTopBarsHeight - view()->bounds().height();
    // This value means that the keyboard's top lies on the tab's lower edge, so the keyboard is
    // closed: with the same numbers, 667 - 197 - 64 - 603 = -197. The composer is hidden and
    // returns to the place setupReplyView gave it.
    if (offset == -KQPositionCommentView::kWritingAreaHeight) {
        reply->setHidden(true);
        offset = 0;
    } else {
        reply->setHidden(false);
        view()->bringSubviewToFront(reply.get());
    }
    // The block holds the composer by value, so the view stays alive for as long as the block is
    // kept.
    ui::View::animate(duration,
                      [reply, offset] { reply->setTransform(ui::AffineTransform::translation(0, offset)); });
}

void KQPositionDetailsController::commentBtnClick(ui::Button&) {
    auto account = KQAccountTool::account();
    // Visitors are turned away before the text gets the focus, so neither keyboard nor composer
    // appears for them.
    if (KQAccountTool::isVisitor(account.get())) {
        KQProgressHUD::showError(kVisitorCommentText);
        return;
    }
    auto reply = replyView();
    if (!reply || !model_) return;
    reply->positionId = model_->ID;
    // The composer stores the block and the tab's view holds the composer, so a strong reference
    // to the tab would keep them all alive in a circle. The tab may be gone when a comment has
    // been stored, hence the check after the lock.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    reply->commentSuccessBlock = [weak](std::shared_ptr<KQPositionCommentInfoModel> comment) {
        auto tab = std::static_pointer_cast<KQPositionDetailsController>(weak.lock());
        if (!tab) return;
        // The array grows before the row is inserted, because tableViewNumberOfRowsInSection
        // answers from it and its count has to match the insertion.
        tab->commentArray_.insert(tab->commentArray_.begin(), std::move(comment));
        if (auto table = tab->tableView())
            table->insertRowsAtIndexPaths({ui::IndexPath{0, 0}}, ui::TableViewRowAnimation::Automatic);
    };
    // The composer is not unhidden here: the focus opens the keyboard, and its frame notification
    // makes keyboardDidChangeFrame show the composer and move it up.
    if (auto text = reply->textView()) text->becomeFirstResponder();
}

// --- Rows

int KQPositionDetailsController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(commentArray_.size());
}

std::shared_ptr<ui::TableViewCell> KQPositionDetailsController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQPositionCommentInfoCell>(
        tableView.dequeueReusableCellWithIdentifier(KQPositionCommentInfoCell::kReuseIdentifier));
    // Covers both a table with no cell to give and one of another type, for which the cast yields
    // null.
    if (!cell) cell = KQPositionCommentInfoCell::make();
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(commentArray_.size()))
        cell->setModel(commentArray_[static_cast<size_t>(indexPath.row)]);
    return cell;
}

std::optional<double> KQPositionDetailsController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                                   const ui::IndexPath& indexPath) {
    const int row = indexPath.row;
    if (row < 0 || row >= static_cast<int>(commentArray_.size())) return 0.0;
    // The height is measured on a cell filled by the same setModel call as the displayed one; the
    // two have to stay alike, or rows no longer fit their content.
    return tableView.heightForCellWithIdentifier(
        KQPositionCommentInfoCell::kReuseIdentifier, indexPath, [&](ui::TableViewCell& cell) {
            static_cast<KQPositionCommentInfoCell&>(cell).setModel(commentArray_[static_cast<size_t>(row)]);
        });
}

std::optional<double> KQPositionDetailsController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    return kCommentsHeaderHeight;
}

// Builds a new view at each request, so commentBtn_ refers to the button of the latest one.
std::shared_ptr<ui::View> KQPositionDetailsController::tableViewViewForHeaderInSection(
    ui::TableView& tableView, int) {
    const double width = tableView.bounds().width();
    auto head = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kCommentsHeaderHeight));
    head->setAccessibilityLabel("headCell");
    head->setBackgroundColor(ui::Color::groupTableViewBackground());
    head->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    auto title = KQFormControls::label(*head, "commentsTitle",
                                       ui::Rect::make(kPositionMargin, 0, 120, kCommentsHeaderHeight), 15,
                                       ui::Color::black());
    title->setText("职位评论");
    // At a width of 320 the button runs from x 215 to 305, ending at the right margin; 6 points
    // above and below its 28 centre it in the 40 of the header.
    auto button = KQFormControls::button(
        *head, "commentBtn", ui::Rect::make(width - kPositionMargin - 90, 6, 90, 28), "我要评论", nullptr);
    button->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    button->setTitleColor(ui::Color::white());
    button->setBackgroundColor(ui::Color::rgb255(253, 95, 57));
    button->layer().cornerRadius = 4;
    button->addTarget(this, ui::ControlEventTouchUpInside,
                      KQFormControls::action(*this, &KQPositionDetailsController::commentBtnClick));
    commentBtn_ = button;
    return head;
}
