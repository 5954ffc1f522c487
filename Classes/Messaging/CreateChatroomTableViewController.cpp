/*
 * Builds a form of static rows for creating a room and sends what was entered as one request.
 * viewDidLoad lays out the rows and keeps weak handles to the controls. The text-view callbacks
 * hold the description to its limit and refresh its counter, while a tap on the category row
 * pushes a chooser that reports back through returnTypeName. The controls themselves store the
 * input, and saveBtnClick reads it back from them before checking and sending. The Texts given at
 * construction supply the varying wording, the action and the name header, so a derived form can
 * reuse the rest.
 */
#include "Classes/Messaging/CreateChatroomTableViewController.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "platform/base/Settings.h"
#include "platform/base/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace {

constexpr double kCreateRowHeight = 44;
// Tall enough for the description box, which ends at y = 90, and the counter under it, which ends
// at y = 114.
constexpr double kCreateInfoRowHeight = 120;
constexpr const char* kAgreementPage = "services.html";

// A row with its caption at the left.
std::shared_ptr<ui::TableViewCell> captionedRow(const std::string& caption, double height) {
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setFrame(ui::Rect::make(0, 0, 320, height));
    // The caption ends at x = 95 (15 + 80), exactly where the name and category controls begin.
    KQFormControls::label(*cell->contentView(), "", ui::Rect::make(15, 11, 80, 22), 15, ui::Color::black())
        ->setText(caption);
    return cell;
}

void alert(const std::string& message) {
    ui::AlertView::make("提示", message, {}, "确定")->show();
}

// The agreement beside the site's own page: its address with the last part replaced.
std::string agreementAddress() {
    std::string site = base::Settings::string("web.siteAddress");
    const auto slash = site.rfind('/');
    const bool hasPath = slash != std::string::npos && slash > site.find("://") + 2;
    return (hasPath ? site.substr(0, slash + 1) : site + "/") + kAgreementPage;
}

}  // namespace

// Texts is filled by position and its members share one type, so two swapped strings would still
// compile; keep the order of the struct's declaration.
CreateChatroomTableViewController::CreateChatroomTableViewController()
    : CreateChatroomTableViewController(Texts{"创建聊天室", "请输入聊天室名称", "请输入聊天室简介",
                                              "聊天室类别", "请输入聊天室名称", "请选择聊天室类别",
                                              "CreateVexaroRoom", "roomName", "创建聊天室成功"}) {}

// Copying texts_ copies pointers, not characters, so the strings must outlive the form; string
// literals do.
CreateChatroomTableViewController::CreateChatroomTableViewController(const Texts& texts)
    : ui::TableViewController(ui::TableViewStyle::Grouped), texts_(texts) {}

bool CreateChatroomTableViewController::editKeepsLimit(const std::string& text, ui::TextRange range,
                                                       const std::string& replacement, std::size_t limit) {
    const std::size_t length = base::text::utf16Length(text);
    // Clamping the start to the length, and the replaced part to what follows the start, keeps the
    // unsigned subtractions from wrapping when a range runs past the text.
    const std::size_t start = std::min(range.location, length);
    const std::size_t replaced = std::min(range.length, length - start);
    const std::size_t after = length - replaced + base::text::utf16Length(replacement);
    // With a limit of 70, replacing 3 of 68 units by 5 leaves 70 and passes, while replacing them
    // by 10 leaves 75 and is refused. A text already 80 long may still be cut to 75, because that
    // does not lengthen it.
    return after <= length || after <= limit;
}

std::string CreateChatroomTableViewController::infoCount(const std::string& info) {
    char text[32];
    // The 70 is written into the format, so it has to change together with kInfoLimit. The length
    // is in UTF-16 units like the limit, so a character outside the basic plane counts as two.
    std::snprintf(text, sizeof text, "(%zu/70字)", base::text::utf16Length(info));
    return text;
}

// Defined here because the conversion to ui::TextView needs the complete PlaceholderTextView,
// which the header only declares.
std::shared_ptr<ui::TextView> CreateChatroomTableViewController::infoText() const {
    return infoText_.lock();
}

void CreateChatroomTableViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle(texts_.title);
    buildRows();
    // The item belongs to the form's own navigation item, so the handler holds the form weakly; a
    // strong capture would make the two keep each other alive.
    auto save = ui::BarButtonItem::withTitle("保存", [weak = weak_from_this()](ui::BarButtonItem&) {
        if (auto self = std::static_pointer_cast<CreateChatroomTableViewController>(weak.lock()))
            self->saveBtnClick();
    });
    save->tintColor = ui::Color::white();
    navigationItem().rightBarButtonItems = {save};
}

// The order of the calls fixes the index paths: section 0 holds name, category and description,
// section 1 the agreement. A row added before the category would break kTypeRow, by which a tap is
// recognised.
void CreateChatroomTableViewController::buildRows() {
    const double width = tableView()->bounds().width();
    addStaticSection();
    auto nameRow = addStaticCell(captionedRow("名称", kCreateRowHeight), kCreateRowHeight);
    // Starting at 95 and width - 110 wide, the field stops 15 short of the right edge: at a width
    // of 320 it is 210 wide and ends at 305.
    nameText_ = KQFormControls::field(*nameRow->contentView(), "nameText",
                                      ui::Rect::make(95, 7, width - 110, 30), texts_.namePlaceholder);
    auto typeRow = addStaticCell(captionedRow("类别", kCreateRowHeight), kCreateRowHeight);
    typeRow->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // Ends 40 short of the right edge, against 15 for the name field, which leaves room for the
    // disclosure indicator.
    auto type =
        KQFormControls::label(*typeRow->contentView(), "typeLab", ui::Rect::make(95, 11, width - 135, 22), 15,
                              ui::Color::rgb255(130, 130, 130));
    // This text doubles as the mark for "nothing chosen": saveBtnClick compares the label with the
    // same constant.
    type->setText(TypeTableViewController::kNoChoice);
    typeLab_ = type;

    auto infoRow = addStaticCell(captionedRow("简介", kCreateInfoRowHeight), kCreateInfoRowHeight);
    auto info = std::make_shared<PlaceholderTextView>(ui::Rect::make(90, 6, width - 105, 84));
    info->setAccessibilityLabel("infoText");
    info->setPlaceholder(texts_.infoPlaceholder);
    info->font = ui::Font::systemFont(15);
    // The delegate is handed over as a weak pointer, so the text view, which the form's own table
    // holds, does not keep the form alive.
    info->setDelegate(std::weak_ptr<ui::TextViewDelegate>(
        std::dynamic_pointer_cast<CreateChatroomTableViewController>(shared_from_this())));
    infoRow->contentView()->addSubview(info);
    infoText_ = info;
    auto count = KQFormControls::label(*infoRow->contentView(), "infoCountText",
                                       ui::Rect::make(width - 115, 94, 100, 20), 12,
                                       ui::Color::rgb255(130, 130, 130), ui::TextAlignment::Right);
    count->setText(infoCount(""));
    infoCountText_ = count;

    addStaticSection();
    auto agreementRow = addStaticCell(std::make_shared<ui::TableViewCell>(), kCreateRowHeight);
    agreementRow->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto& content = *agreementRow->contentView();
    auto agree = KQFormControls::button(content, "agreeBtn", ui::Rect::make(12, 11, 22, 22), "", nullptr);
    agree->setImage(ui::Image::named("chat_checkbox"));
    agree->setImage(ui::Image::named("chat_checkbox_selected"), ui::ControlStateSelected);
    agree->addTarget(this, ui::ControlEventTouchUpInside,
                     KQFormControls::action(*this, &CreateChatroomTableViewController::agreeBtnClick));
    agreeBtn_ = agree;
    auto read = KQFormControls::label(content, "", ui::Rect::make(40, 11, 100, 22), 14, ui::Color::black());
    read->setText("我已阅读并同意");
    auto link = KQFormControls::button(
        content, "protocolBtn", ui::Rect::make(140, 11, 120, 22), "《服务协议》",
        KQFormControls::action(*this, &CreateChatroomTableViewController::ProtocolClick));
    link->setTitleColor(ui::Color::rgb255(68, 144, 194));
    link->titleLabel()->setFont(ui::Font::systemFont(14));
    protocolBtn_ = link;
}

// The button's selected state is the sole record of the consent, and it also switches between the
// two check-box images set in buildRows.
void CreateChatroomTableViewController::agreeBtnClick(ui::Button& sender) {
    sender.setSelected(!sender.isSelected());
}

void CreateChatroomTableViewController::ProtocolClick() {
    auto web = std::make_shared<WebViewController>();
    // The address is worked out on each tap, so a changed site setting applies the next time the
    // page is opened.
    web->setUrl(agreementAddress());
    if (auto navigation = navigationController()) navigation->pushViewController(web, true);
}

// The label's text is also the value sent as the category, so the name shown and the name sent
// cannot differ.
void CreateChatroomTableViewController::returnTypeName(const std::string& name) {
    if (auto label = typeLab()) label->setText(name);
}

void CreateChatroomTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
    // Deselecting comes before the test so that a tap on a row other than the category also loses
    // its highlight.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section != 0 || indexPath.row != kTypeRow) return;
    auto chooser = std::make_shared<TypeTableViewController>();
    chooser->delegate = std::dynamic_pointer_cast<CreateChatroomTableViewController>(shared_from_this());
    chooser->setTitle(texts_.chooserTitle);
    if (auto navigation = navigationController()) navigation->pushViewController(chooser, true);
}

bool CreateChatroomTableViewController::shouldChangeTextInRange(ui::TextView& view, ui::TextRange range,
                                                                const std::string& replacement) {
    // Judged by the text the edit leaves, not where it starts: a paste cannot carry the
    // description past the limit, and any deletion goes.
    return editKeepsLimit(view.text(), range, replacement, kInfoLimit);
}

// Called once the edit is in the view, so the counter shows the text as it now stands.
void CreateChatroomTableViewController::textViewDidChange(ui::TextView& view) {
    if (auto count = infoCountText()) count->setText(infoCount(view.text()));
}

void CreateChatroomTableViewController::saveBtnClick() {
    view()->endEditing(true);
    // The controls are held weakly, so a name field that is gone reads as an empty name and stops
    // at the first check.
    const std::string name = nameText() ? nameText()->text() : std::string();
    const std::string category = typeLab() ? typeLab()->text() : std::string();
    if (name.empty()) return alert(texts_.nameMissing);
    if (category == TypeTableViewController::kNoChoice) return alert(texts_.categoryMissing);
    // A button that no longer exists counts as not agreed.
    if (!agreeBtn() || !agreeBtn()->isSelected()) return alert("您需要同意协议之后才能继续");

    auto headers = ContactsRequests::accountHeaders();
    // The form's values travel as headers after the account's own. The description has no check of
    // its own and is sent even when empty.
    headers.emplace_back(texts_.nameKey, name);
    headers.emplace_back("category", category);
    headers.emplace_back("info", infoText() ? infoText()->text() : std::string());
    KQRequest request{KQService::Contacts, ContactsRequests::kController, texts_.action, std::move(headers)};
    request.busyText = "创建中";
    request.oneAtATime = "";
    (void)KQBackendRequest::sendAccepted(*this, std::move(request),
                                         [](CreateChatroomTableViewController& form, const nlohmann::json&) {
                                             // The form arrives as an argument, so the callback
                                             // captures nothing and takes the notice from the
                                             // texts of whichever form sent the request.
                                             KQProgressHUD::showSuccess(form.texts_.created);
                                             if (auto navigation = form.navigationController())
                                                 navigation->popViewControllerAnimated(true);
                                         });
}
