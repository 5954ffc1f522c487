/*
 * Runs a form of five inputs whose captions, action and header names come from a Setup.
 * viewDidLoad creates the inputs, and they are null before it, so the methods that may be called
 * earlier ask for view() first. One order (start, end, two rows, description) runs through the
 * cells, fill and the headers that save sends. The bar button and the leave alert both end in
 * save, and an accepted answer pops the screen.
 */
#include "Classes/Resume/KQResumeEntryForm.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"
#include "Classes/Kit/forms/KKDateTimePicker.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/KQFormRowIcon.h"
#include "Classes/Kit/forms/KQResumeFormCell.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Date.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {
constexpr double kDescribeRowHeight = 130;
}

KQResumeEntryForm::KQResumeEntryForm(Setup setup)
    : ui::TableViewController(ui::TableViewStyle::Grouped), setup_(std::move(setup)) {}

// The observers were registered under this raw pointer, so they have to go before the object does.
KQResumeEntryForm::~KQResumeEntryForm() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    KQFormRowIcon::stopFollowing(this, inputs());
}

std::optional<std::string> KQResumeEntryForm::pageName() const {
    return setup_.pageName;
}

// Leaves out inputs that are still null, which lets the destructor call it on a form whose view
// was never loaded.
std::vector<std::shared_ptr<ui::View>> KQResumeEntryForm::inputs() const {
    std::vector<std::shared_ptr<ui::View>> all;
    for (const auto& field : requiredFields())
        if (field) all.push_back(field);
    if (describeText_) all.push_back(describeText_);
    return all;
}

void KQResumeEntryForm::viewDidLoad() {
    setTitle(setup_.title);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        "保存", [run = KQFormControls::action(*this, &KQResumeEntryForm::save)](ui::BarButtonItem&) { run(); }));
    navigationItem().setLeftBarButtonItem(
        Extension::itemWithTarget(this, KQFormControls::action(*this, &KQResumeEntryForm::back), "back", "back"));

    addStaticSection();
    // The start has to be added first and the end second: selection tells them apart by row number
    // alone, 0 and 1.
    startTime_ = addStaticCell(KQResumeFormCell::makeField("开始时间", "startTime", "请选择开始时间", false),
                               KQResumeFormCell::kRowHeight)
                     ->field();
    endTime_ = addStaticCell(KQResumeFormCell::makeField("结束时间", "endTime", "请选择结束时间", false),
                             KQResumeFormCell::kRowHeight)
                   ->field();
    for (size_t i = 0; i < rowFields_.size(); ++i) {
        const Row& row = setup_.rows[i];
        // An empty chooserSegue makes the last argument true, for a typed row. The two month
        // fields above pass false, since a picker fills them.
        auto cell = addStaticCell(
            KQResumeFormCell::makeField(row.caption, row.outlet, row.placeholder, row.chooserSegue.empty()),
            KQResumeFormCell::kRowHeight);
        cell->segueIdentifier = row.chooserSegue;
        rowFields_[i] = cell->field();
    }
    describeText_ = addStaticCell(KQResumeFormCell::makeTextView(setup_.describeCaption, setup_.describeOutlet,
                                                                 setup_.describePlaceholder),
                                  kDescribeRowHeight)
                        ->textView();
    // Comes last because it registers on the inputs created above; earlier, they would still be
    // null.
    observeTyping();
}

void KQResumeEntryForm::observeTyping() {
    // Text set in code (months, the chosen class, an entry filling the form) lights the icons
    // as typing does.
    KQFormRowIcon::follow(this, inputs());
    auto& center = base::NotificationCenter::defaultCenter();
    // Captures nothing: the view to mark comes out of the notification, so this handler keeps no
    // pointer to the form.
    auto mark = [](const base::Notification& note) {
        if (note.object) KQFormRowIcon::markFilled(*static_cast<const ui::View*>(note.object));
    };
    for (const auto& field : rowFields_) {
        center.addObserver(this, ui::kTextFieldTextDidChangeNotification, mark, field.get());
        center.addObserver(this, ui::kTextFieldTextDidEndEditingNotification, mark, field.get());
    }
    center.addObserver(this, ui::kTextViewTextDidChangeNotification, mark, describeText_.get());
    center.addObserver(this, ui::kTextViewTextDidEndEditingNotification, mark, describeText_.get());
}

void KQResumeEntryForm::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // Runs again when a screen pushed from here is popped, so an override that refills the form
    // each time also replaces what was typed since.
    setupUI();
}

// Can be called before the form is shown, as it loads the view and so creates the inputs before
// writing to them.
void KQResumeEntryForm::fill(const std::string& start, const std::string& end, const std::string& first,
                             const std::string& second, const std::string& describe) {
    (void)view();
    startTime_->setText(start);
    endTime_->setText(end);
    rowFields_[0]->setText(first);
    rowFields_[1]->setText(second);
    describeText_->setText(describe);
}

void KQResumeEntryForm::setRowText(size_t index, const std::string& text) {
    (void)view();
    // Only 0 and 1 are valid; at() throws std::out_of_range for a larger index.
    rowFields_.at(index)->setText(text);
}

std::vector<std::shared_ptr<ui::TextField>> KQResumeEntryForm::requiredFields() const {
    // The description is left out here, which is what makes it optional both for saving and for
    // the question on leaving.
    return {startTime_, endTime_, rowFields_[0], rowFields_[1]};
}

bool KQResumeEntryForm::requiredFilled() const {
    // Dereferences the fields unchecked, so a caller must have loaded the view, as save and back
    // do.
    for (const auto& field : requiredFields())
        if (field->text().empty()) return false;
    return true;
}

void KQResumeEntryForm::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Ends typing first, so the keyboard is not left up when a picker or chooser opens.
    view()->endEditing(true);
    tableView.deselectRowAtIndexPath(indexPath, false);
    // The row alone decides, whatever the section.
    if (indexPath.row == kStartTimeRow)
        pickMonth(startTime_);
    else if (indexPath.row == kEndTimeRow)
        pickMonth(endTime_);
}

void KQResumeEntryForm::pickMonth(const std::shared_ptr<ui::TextField>& field) {
    std::optional<base::Date> shown;
    // The text is read back with the format that wrote it, so "2018-09" gives the picker its date;
    // an empty field gives it none.
    if (!field->text().empty()) shown = base::dates::parse(field->text(), kMonthFormat);
    // The picker's callback may run after the form is gone. Held weakly, the field is then skipped
    // instead of kept alive.
    std::weak_ptr<ui::TextField> weakField = field;
    KKDateTimePicker::showPickerWithTitle("选择日期", ui::DatePickerMode::Date, shown, nullptr,
                                          [weakField](KKDateTimePicker&, base::Date date) {
                                              if (auto target = weakField.lock())
                                                  target->setText(base::dates::format(date, kMonthFormat));
                                          });
}

void KQResumeEntryForm::save() {
    (void)view();
    // Tested before the required rows, so a second tap during a save does nothing at all, not even
    // show the incomplete message.
    if (KQBackendRequest::isRunning(*this, setup_.action)) return;
    if (!requiredFilled()) {
        KQProgressHUD::showError(setup_.incomplete);
        return;
    }
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    // Only a form that names an entry sends this header; the base class returns nullopt, so an
    // added entry goes out without one.
    if (auto id = entryID()) headers.emplace_back("ID", *id);
    // The order must match setup_.headers, as the loop pairs them by index: texts[0], the start,
    // goes under headers[0] and the description under headers[4]. An empty description is still
    // sent.
    const std::array<std::string, 5> texts{startTime_->text(), endTime_->text(), rowFields_[0]->text(),
                                           rowFields_[1]->text(), describeText_->text()};
    for (size_t i = 0; i < texts.size(); ++i) headers.emplace_back(setup_.headers[i], texts[i]);

    KQRequest request{KQService::Center, "MemberContacts", setup_.action, std::move(headers)};
    request.busyText = "正在保存";
    request.oneAtATime = "";
    // The form is handed in as self, so the handler captures no pointer to it.
    KQBackendRequest::sendAccepted(*this, std::move(request),
                                   [](KQResumeEntryForm& self, const nlohmann::json&) { self.pop(); });
}

void KQResumeEntryForm::back() {
    (void)view();
    // An incomplete form leaves at once: save would refuse it, so an offer to save could not
    // succeed.
    if (!requiredFilled()) {
        pop();
        return;
    }
    // The alert gets only a weak reference and does not keep the form alive. shared_from_this
    // needs the form to be owned by a shared_ptr and throws otherwise.
    ui::AlertView::make("提示", setup_.leaveQuestion,
                        std::weak_ptr<ui::AlertViewDelegate>(
                            std::static_pointer_cast<KQResumeEntryForm>(shared_from_this())),
                        "不保存", {"保存"})
        ->show();
}

void KQResumeEntryForm::clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    // Index 0 is "不保存"; any other index saves. Saving does not pop here, since the form must stay
    // until the backend has accepted it.
    if (buttonIndex == 0)
        pop();
    else
        save();
}

void KQResumeEntryForm::pop() {
    // Without a navigation controller there is nothing to pop, and the call does nothing.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
