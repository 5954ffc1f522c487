/*
 * Shows a header that folds a list of steps in and out, fetching the list when it is first needed.
 * A tap on the switch button flips its selected state, which is the one record of open or closed;
 * switchBtnClick starts the load if no list is stored, and the answer goes through
 * resumeCourseArr_ into rows chained below the header. updateBottom then decides whether the view
 * ends at the header or at the last row, and the layout request passes the new height up to the
 * host.
 */
#include "Classes/Resume/KQResumeCourseView.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Resume/KQResumeCourseCellView.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
constexpr const char* kResumeCourseAction = "GetResumeCourse";
}  // namespace

// The cell's builder is private to its class, so its nib is registered by loading one row, which
// is then dropped.
void KQResumeCourseView::registerNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQResumeCourseView::fromNib);
    if (!ui::Nib::isRegistered(KQResumeCourseCellView::kNibName)) KQResumeCourseCellView::loadFromNib();
}

std::shared_ptr<KQResumeCourseView> KQResumeCourseView::loadFromNib() {
    registerNib();
    return std::dynamic_pointer_cast<KQResumeCourseView>(ui::Nib::loadNibNamed(kNibName));
}

// The nib: a white header row with the title and, at its right end, the switch button whose
// arrow points down while closed and up while open.
std::shared_ptr<ui::View> KQResumeCourseView::fromNib() {
    const double width = ui::Screen::main().bounds().width();
    auto view = std::make_shared<KQResumeCourseView>();
    view->setFrame(ui::Rect::make(0, 0, width, kHeadHeight));
    view->setBackgroundColor(ui::Color::white());
    auto head = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kHeadHeight));
    head->setAccessibilityLabel("headView");
    head->setBackgroundColor(ui::Color::white());
    head->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    view->addSubview(head);
    view->headView_ = head;
    auto title = KQFormControls::label(*head, "courseTitle", ui::Rect::make(15, 0, width - 80, kHeadHeight), 15,
                                       ui::Color::rgb255(51, 51, 51));
    title->setText("简历进度");
    // The button belongs to the view, so its handler holds the view weakly; a strong pointer would
    // keep both alive forever.
    std::weak_ptr<KQResumeCourseView> weak = view;
    auto button = KQFormControls::button(*head, "switchBtn", ui::Rect::make(width - 60, 0, 60, kHeadHeight), "",
                                         nullptr);
    button->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    button->setImage(ui::Image::named("navigationbar_arrow_down"), ui::ControlStateNormal);
    button->setImage(ui::Image::named("navigationbar_arrow_up"), ui::ControlStateSelected);
    button->addTarget(view.get(), ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->switchBtnClick(static_cast<ui::Button&>(sender));
    });
    view->switchBtn_ = button;
    return view;
}

// Needs headView_, so it must run after fromNib has set it. Starting lastView_ at the header lets
// an open list without rows end there too.
void KQResumeCourseView::awakeFromNib() {
    lastView_ = headView_;
    // Rows stay subviews while the list is closed; clipping hides them once the view has shrunk to
    // its header.
    setClipsToBounds(true);
    if (auto head = headView()) {
        stack.pinTop(head, nullptr, 0);
        stack.pinSides(head, 0, 0);
        stack.fixedHeight(head, kHeadHeight);
    }
    updateBottom();
}

// The test is whether resumeCourseArr_ is present, not whether it has elements: an empty list
// counts as loaded. Opening before the answer arrives leaves the end at the header until
// showResumeCourseList runs.
void KQResumeCourseView::switchBtnClick(ui::Button& sender) {
    sender.setSelected(!sender.isSelected());
    // One load at a time: reopening while it runs waits for its answer instead of adding the
    // rows a second time.
    if (sender.isSelected() && !resumeCourseArr_ && !KQBackendRequest::isRunning(*this, kResumeCourseAction))
        loadResumeCourse();
    updateBottom();
    ui::setNeedsLayoutUpwards(this);
}

// The old pin goes first, or the view would be tied to two ends at once. With three rows of 56
// points the open height is 44 + 3 * 56 = 212, the closed one 44.
void KQResumeCourseView::updateBottom() {
    stack.remove(bottomConstraint_);
    auto button = switchBtn();
    std::shared_ptr<ui::View> end = button && button->isSelected() ? lastView() : nullptr;
    if (!end) end = headView();
    if (end) bottomConstraint_ = stack.pinBottom(end, 0);
}

// Both ids are read when the request is built, so they must be set before the first opening;
// setting them later does not reload a stored list.
void KQResumeCourseView::loadResumeCourse() {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("ToUserId", toUserId_);
    headers.emplace_back("PositionId", positionId_);
    KQRequest request{KQService::Center, "MemberContacts", kResumeCourseAction, std::move(headers)};
    request.busyText = "正在获取数据";
    request.oneAtATime = "";
    KQBackendRequest::sendAccepted(
        *this, std::move(request), [](KQResumeCourseView& self, const nlohmann::json& envelope) {
            // An answer without "userInfo" still stores an empty list, which stops further loads.
            std::vector<std::shared_ptr<ResumeCourseModel>> steps;
            const auto list = envelope.find("userInfo");
            if (list != envelope.end())
                for (auto& step : base::recordsFromJson<ResumeCourseModel>(*list))
                    steps.push_back(std::make_shared<ResumeCourseModel>(std::move(step)));
            // The step that comes first in the answer gets the highlighted marker; the order is
            // taken as received.
            if (!steps.empty()) steps.front()->roundImageHighlighted = true;
            self.resumeCourseArr_ = std::move(steps);
            self.showResumeCourseList();
        });
}

// Adds rows without removing earlier ones, so it may run once per view; the checks in
// switchBtnClick see to that. If the user has closed the list meanwhile, the rows are added but
// updateBottom keeps the end at the header.
void KQResumeCourseView::showResumeCourseList() {
    if (!resumeCourseArr_) return;
    std::shared_ptr<ui::View> previous = headView();
    for (const auto& step : *resumeCourseArr_) {
        auto row = KQResumeCourseCellView::loadFromNib();
        if (!row) continue;
        row->setModel(step);
        addSubview(row);
        stack.pinTop(row, previous, 0);
        stack.pinSides(row, 0, 0);
        previous = row;
        lastView_ = row;
    }
    updateBottom();
    ui::setNeedsLayoutUpwards(this);
}
