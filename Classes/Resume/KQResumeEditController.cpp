/*
 * Shows the user's own resume as four stacked sections and leads to the editors, the preview and
 * the portrait upload. viewDidLoad builds the fixed rows and files their labels by name in
 * labels_; loadData replaces model_ with the record received, and showDataToView writes it into
 * those labels and rebuilds the work and education blocks. Editors get no data from here: they are
 * pushed empty-handed, and viewWillAppear fetches the record again on return. A new portrait is
 * the exception, as it is put into the model and the picture directly.
 */
#include "Classes/Resume/KQResumeEditController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQGender.h"
#include "Classes/Kit/models/KQShowsUserResume.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "Classes/Resume/KQRuseumEdu.h"
#include "Classes/Resume/KQRuseumWorkExperience.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr double kEditInset = 15;
constexpr double kEditRow = 28;
// Captions take 80 points after the 15-point inset, so values begin at 95. On a view 320 wide a
// value is 320 - 95 - 15 = 210 wide.
constexpr double kCaption = 80;
constexpr double kEditPortrait = 70;
constexpr double kEditGap = 10;

const ui::Color kDark = ui::Color::rgb255(51, 51, 51);
const ui::Color kGrey = ui::Color::rgb255(153, 153, 153);

// Gives null when the storyboard is not registered; pushEditor then does nothing.
std::shared_ptr<ui::ViewController> editorScene(const char* scene) {
    auto board = ui::Storyboard::storyboardWithName(KQResumeEditController::kEditorsStoryboard);
    return board ? board->instantiateViewControllerWithIdentifier(scene) : nullptr;
}

}  // namespace

std::optional<std::string> KQResumeEditController::pageName() const {
    return kPageName;
}

void KQResumeEditController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQResumeEditController>(); });
}

// The nib: one scroll view of four white sections 10 apart: the personal information under the
// portrait, the job intention, the work experiences and the education entries, each with its
// title row and "编辑" at the right end of it.
void KQResumeEditController::viewDidLoad() {
    setTitle("我的简历");
    auto root = view();
    root->setBackgroundColor(ui::Color::rgb255(239, 239, 244));
    const double width = root->bounds().width();
    auto scroll = std::make_shared<ui::StackedScrollView>(root->bounds());
    scroll->setAccessibilityLabel("scrollView");
    scroll->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    scroll->alwaysBounceVertical = true;
    root->addSubview(scroll);
    scrollView_ = scroll;

    // The weak pointer has the base type because weak_from_this comes from ui::ViewController,
    // hence the static casts back. Controls and recognizers below the controller's view keep these
    // closures, so a strong pointer would form a cycle.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Turns a member function into a closure without arguments that does nothing once the
    // controller is gone. Controls that pass a sender wrap it in a lambda that drops the argument.
    auto run = [weak](void (KQResumeEditController::*action)()) {
        return [weak, action] {
            if (auto self = std::static_pointer_cast<KQResumeEditController>(weak.lock()))
                ((*self).*action)();
        };
    };
    // Makes a white block holding just its title row. No bottom is pinned here: the caller pins it
    // below the last row it adds, or stackBlocks does so below the last entry.
    auto section = [&](const std::string& title, const char* editOutlet,
                       void (KQResumeEditController::*edit)()) {
        auto block = std::make_shared<ui::StackedView>(ui::Rect::make(0, 0, width, kSectionTitleHeight));
        block->setBackgroundColor(ui::Color::white());
        auto titleRow = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kSectionTitleHeight));
        titleRow->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        auto label = KQFormControls::label(
            *titleRow, title, ui::Rect::make(kEditInset, 0, 200, kSectionTitleHeight), 16, kDark);
        label->setText(title);
        // At a width of 320 the button starts at 320 - 60 - 15 = 245 and ends at 305; the flexible
        // left margin keeps those 15 points at the right when the width changes.
        auto button = KQFormControls::button(
            *titleRow, editOutlet, ui::Rect::make(width - 60 - kEditInset, 7, 60, 30), "编辑", run(edit));
        button->setTitleColor(KQThemeColor());
        button->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
        block->addSubview(titleRow);
        block->stack.pinTop(titleRow, nullptr, 0);
        block->stack.pinSides(titleRow, 0, 0);
        block->stack.fixedHeight(titleRow, kSectionTitleHeight);
        return block;
    };
    // A caption and its value label below anchor; the value grows when multiLine.
    auto row = [&](ui::StackedView& block, const char* caption, const std::string& outlet,
                   const std::shared_ptr<ui::View>& anchor, bool multiLine, double gap = 0) {
        auto captionLabel = KQFormControls::label(
            block, outlet + "Caption", ui::Rect::make(kEditInset, 0, kCaption, kEditRow), 14, kGrey);
        captionLabel->setText(caption);
        block.stack.pinTop(captionLabel, anchor, gap);
        block.stack.fixedHeight(captionLabel, kEditRow);
        auto value = KQFormControls::label(
            block, outlet, ui::Rect::make(kEditInset + kCaption, 0, width, kEditRow), 14, kDark);
        // A multi-line value has no fixed height, so its text starts at its top; the extra 5
        // points bring the first line closer to the middle of the 28-point caption beside it.
        block.stack.pinTop(value, anchor, gap + (multiLine ? 5 : 0));
        block.stack.pinSides(value, kEditInset + kCaption, kEditInset);
        if (multiLine)
            value->setNumberOfLines(0);
        else
            block.stack.fixedHeight(value, kEditRow);
        // The name is the key by which showDataToView finds the label through outlet. A name that
        // differs between the two places leaves the label blank without any error.
        labels_.emplace_back(outlet, value);
        // The next row hangs below the view returned here. For a single line that is the caption,
        // with its fixed 28 points; for a multi-line row it must be the value, or longer text
        // would run into what follows.
        return std::static_pointer_cast<ui::View>(multiLine ? value : captionLabel);
    };

    // The personal information: the portrait in the title row.
    auto base = section("基本信息", "editBaseInfo", &KQResumeEditController::editBaseInfo);
    auto portrait = std::make_shared<ui::ImageView>(
        ui::Rect::make(kEditInset, kSectionTitleHeight, kEditPortrait, kEditPortrait));
    portrait->setAccessibilityLabel("headImageView");
    // Half of 70 gives a radius of 35, which together with the clipping makes the square picture a
    // circle.
    portrait->layer().cornerRadius = kEditPortrait / 2;
    portrait->setClipsToBounds(true);
    portrait->setBackgroundColor(ui::Color::white(0.9));
    // The portrait must accept touches for the tap recognizer added next to receive any.
    portrait->setUserInteractionEnabled(true);
    portrait->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [action = run(&KQResumeEditController::updateHead)](ui::GestureRecognizer&) { action(); }));
    base->addSubview(portrait);
    base->stack.pinTop(portrait, nullptr, kSectionTitleHeight);
    base->stack.fixedHeight(portrait, kEditPortrait);
    headImageView_ = portrait;
    std::shared_ptr<ui::View> anchor = portrait;
    const std::pair<const char*, const char*> personal[] = {
        {"姓名：", "realNameLab"},     {"性别：", "sexLab"},
        {"出生日期：", "birthdayLab"}, {"手机号码：", "phoneLab"},
        {"籍贯：", "nativePlaceLab"},  {"求职状态：", "jobStatusLab"},
        {"工作年限：", "workExpLab"},  {"现居住地：", "nowAddressLab"},
    };
    // Only the first row stands 10 points below the portrait. From then on anchor is the previous
    // row's caption, so the comparison fails and the rows follow without a gap.
    for (const auto& [caption, outlet] : personal)
        anchor = row(*base, caption, outlet, anchor, false, anchor == portrait ? kEditGap : 0);
    anchor = row(*base, "自我介绍：", "selfIntroductionLab", anchor, true);
    // Here anchor is the self-introduction's value, so the section grows with that text and ends
    // 10 points below it.
    base->stack.pinBottom(anchor, kEditGap);

    auto intention = section("求职意向", "editJobIntension", &KQResumeEditController::editJobIntension);
    // The title row is the section's only subview at this point, so front() finds it. Adding
    // another view to the block earlier could put the rows below the wrong one.
    anchor = intention->subviews().front();
    const std::pair<const char*, const char*> wanted[] = {
        {"工作性质：", "workTypeLab"},      {"期望地区：", "IntentionAreaLab"},
        {"期望职位：", "IntentionPostLab"}, {"期望薪资：", "IntentionSalaryLab"},
        {"到岗时间：", "inPostTimeLab"},
    };
    for (const auto& [caption, outlet] : wanted) anchor = row(*intention, caption, outlet, anchor, false);
    anchor = row(*intention, "自我评价：", "selfEvaluation", anchor, true);
    intention->stack.pinBottom(anchor, kEditGap);

    auto work = section("工作经验", "editWorkExperience", &KQResumeEditController::editWorkExperience);
    work->setAccessibilityLabel("workExperienceView");
    auto education =
        section("教育经历", "editEducationExperience", &KQResumeEditController::editEducationExperience);
    education->setAccessibilityLabel("educationExperienceView");
    workExperienceView_ = work;
    educationExperienceView_ = education;

    std::shared_ptr<ui::View> previous;
    // The order in this list is the order on screen. The first section touches the top and the
    // others follow 10 points apart, each pinned to the one before, so a section that grows pushes
    // down those after it.
    for (const auto& block : {base, intention, work, education}) {
        scroll->addSubview(block);
        scroll->stack.pinTop(block, previous, previous ? kEditGap : 0);
        scroll->stack.pinSides(block, 0, 0);
        previous = block;
    }
    // Closes the chain of pins, so that the scrollable height follows the sections.
    scroll->stack.pinBottom(previous, kEditGap);

    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        "预览", [action = run(&KQResumeEditController::resumePreview)](ui::BarButtonItem&) { action(); }));
    loadData();
}

void KQResumeEditController::viewWillAppear(bool) {
    // Coming back from an editor or the preview shows fresh data (the first appearance loads
    // a second time).
    loadData();
}

// A change of the view's size can wrap the multi-line texts differently, so the sections are
// stacked again.
void KQResumeEditController::viewDidLayoutSubviews() {
    layoutContent();
}

// Marks the scroll view first, because layoutIfNeeded has nothing to do when no layout is pending.
// Both steps are skipped when the scroll view is gone.
void KQResumeEditController::layoutContent() {
    if (auto scroll = scrollView()) {
        scroll->setNeedsLayout();
        scroll->layoutIfNeeded();
    }
}

// Searches in order and returns the first match; an unknown name or a label already destroyed
// gives null, which the caller skips.
std::shared_ptr<ui::Label> KQResumeEditController::outlet(const std::string& name) const {
    for (const auto& [outletName, label] : labels_)
        if (outletName == name) return label.lock();
    return nullptr;
}

// Asks for the signed-in user's own record; without an account the id is sent empty. The answer
// replaces the whole model before it is shown, so a repeated load redraws the page rather than
// adding to it.
void KQResumeEditController::loadData() {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("ClientUserId", account ? account->UserId : std::string());
    KQRequest request{KQService::Home, "HomeContacts", "GetClientCVInformation", std::move(headers)};
    request.busyText = "正在获取数据";
    KQBackendRequest::sendAccepted(
        *this, std::move(request), [](KQResumeEditController& self, const nlohmann::json& envelope) {
            self.model_ = std::make_shared<KQReceiveResumeModel>(
                base::recordFromJson<KQReceiveResumeModel>(KQBackendRequest::lastUserInfo(envelope)));
            self.showDataToView();
        });
}

// Block is the view type made for an entry, and Entry is its record type. The first block starts
// below the title row and the next ones follow without a gap; the last one sets the section's
// bottom. Blocks are also noted in viewArr_, from which showDataToView removes them, so blocks of
// an earlier load must be gone before this runs. With no entries, no bottom is pinned.
template <class Block, class Entry>
void KQResumeEditController::stackBlocks(const std::shared_ptr<ui::StackedView>& container,
                                         std::optional<std::vector<Entry>>& entries) {
    if (!container) return;
    std::shared_ptr<ui::View> previous;
    for (const auto& block : KQResumeEntryBlock::blocksFor<Block>(model_, entries)) {
        container->addSubview(block);
        viewArr_.push_back(block);
        container->stack.pinTop(block, previous, previous ? 0 : kSectionTitleHeight);
        container->stack.pinSides(block, 0, 0);
        previous = block;
    }
    if (previous) container->stack.pinBottom(previous, 0);
}

void KQResumeEditController::showDataToView() {
    if (!model_) return;
    const KQReceiveResumeModel& resume = *model_;
    if (auto portrait = headImageView())
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*portrait, resume.getHeadPath().value_or(""),
                                                        ui::ImageBox(portrait->frame().size));
    const std::pair<const char*, std::optional<std::string>> texts[] = {
        {"realNameLab", resume.RealName},
        {"sexLab", KQGender::femaleOnlyForZero(resume.getGender())},
        {"birthdayLab", resume.Birthday},
        {"phoneLab", resume.Phone},
        {"nativePlaceLab", resume.NativeLand},
        {"jobStatusLab", resume.JobStatus},
        {"workExpLab", resume.WorkYears},
        {"nowAddressLab", resume.Living},
        {"selfIntroductionLab", resume.SelfIntroduction},
        {"workTypeLab", resume.JobType},
        {"IntentionAreaLab", resume.Area},
        {"IntentionPostLab", resume.PostName},
        {"IntentionSalaryLab", resume.Salary},
        {"inPostTimeLab", resume.DutyTime},
        {"selfEvaluation", resume.ObjSelfIntroduction},
    };
    // Absent values are written as empty text, so that nothing from an earlier load stays in a
    // label.
    for (const auto& [name, text] : texts)
        if (auto label = outlet(name)) label->setText(text.value_or(""));

    // Exactly the current entries: the blocks of the last load go first.
    for (const auto& block : viewArr_) {
        // viewArr_ does not say which section a block belongs to, so both stacks are told to drop
        // their constraints on it. This comes before the removal from the superview, so that no
        // pin is left on a view that is gone.
        for (const auto& container : {workExperienceView(), educationExperienceView()})
            if (auto stacked = std::dynamic_pointer_cast<ui::StackedView>(container))
                stacked->stack.removeAll(*block);
        block->removeFromSuperview();
    }
    viewArr_.clear();
    // The lists are reached through model_ and not through resume, which is const, while
    // stackBlocks takes them by non-const reference.
    stackBlocks<KQRuseumWorkExperience>(workExperienceView_.lock(), model_->workExperienceInfo);
    stackBlocks<KQRuseumEdu>(educationExperienceView_.lock(), model_->educationInfo);
    // New texts and blocks change the heights of the sections, so the scroll view is laid out at
    // once.
    layoutContent();
}

// The preview is found through the KQShowsUserResume interface, so this class need not know the
// concrete controller. shows points into the object that details owns. The user id is set before
// the push, so the page has it when it appears; without an account it is empty.
void KQResumeEditController::resumePreview() {
    auto board = ui::Storyboard::storyboardWithName(KQShowsUserResume::kStoryboard);
    auto details = board ? board->instantiateInitialViewController() : nullptr;
    auto* shows = dynamic_cast<KQShowsUserResume*>(details.get());
    auto navigation = navigationController();
    if (!shows || !navigation) return;
    auto account = KQAccountTool::account();
    shows->setToUserId(account ? account->UserId : std::string());
    navigation->pushViewController(details, true);
}

void KQResumeEditController::updateHead() {
    auto account = KQAccountTool::account();
    if (KQAccountTool::isVisitor(account.get())) {
        // The visitor gate of the navigation controller turns this into the login screen.
        if (auto navigation = navigationController()) navigation->pushViewController(nullptr, true);
        return;
    }
    // The chooser is made on the first tap and kept for later ones. It belongs to this controller
    // and holds the callback, which therefore refers back weakly.
    if (!chooser_) {
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        chooser_ = KQPhotoChooser::make(
            *this, [weak](std::shared_ptr<const ui::Image> image, const std::string& name) {
                if (auto self = std::static_pointer_cast<KQResumeEditController>(weak.lock()))
                    self->savePortrait(std::move(image), name);
            });
    }
    chooser_->open();
}

// The callback keeps the image until the upload answers and stops if the page has been left by
// then. If no resume has been loaded yet there is no model to update, and only the picture
// changes.
void KQResumeEditController::savePortrait(std::shared_ptr<const ui::Image> image, const std::string& name) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    KQPortraitUpload::savePortrait(*this, image, name, [weak, image](const std::string& path) {
        auto self = std::static_pointer_cast<KQResumeEditController>(weak.lock());
        if (!self) return;
        if (self->model_) self->model_->Path = path;
        // The picture itself, not the uploaded copy, nor the old one if it was still on its way.
        if (auto portrait = self->headImageView()) {
            ui::ImageLoader::shared().cancelImageLoads(*portrait);
            portrait->setImage(image);
        }
    });
}

// Makes a new editor from the storyboard each time and passes it no data. Without the scene or a
// navigation controller the tap has no effect.
void KQResumeEditController::pushEditor(const char* scene) {
    auto editor = editorScene(scene);
    auto navigation = navigationController();
    if (editor && navigation) navigation->pushViewController(editor, true);
}

// This scene name, unlike that of the registration layout, gives the form that loads the stored
// record and pops after saving.
void KQResumeEditController::editBaseInfo() {
    pushEditor("KQPersonalInfoController");
}

void KQResumeEditController::editJobIntension() {
    pushEditor("KQMyIntensionController");
}

// The work experience section has one button for the whole list: no entry is handed over, so the
// editor is opened the same way however many blocks are shown.
void KQResumeEditController::editWorkExperience() {
    pushEditor("KQWorkExperienceController");
}

void KQResumeEditController::editEducationExperience() {
    pushEditor("KQEduTableViewController");
}
