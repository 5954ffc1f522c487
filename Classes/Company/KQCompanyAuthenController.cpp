/*
 * Shows the company's name and the state of its three certificates, and uploads newly picked
 * pictures of them. viewDidLoad builds the rows before it asks for the states, because showStates
 * writes into those rows. A picked picture goes from the chooser through picked into imgDataDic_
 * under its slot's code, and save sends what has been collected there. Captions, codes, state
 * keys, fields and buttons all share the slot index 0 to 2. After an accepted upload the states
 * are loaded again and an alert leads back to the previous screen.
 */
#include "Classes/Company/KQCompanyAuthenController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQCompanyInfoModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/Text.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace {

constexpr double kAuthenInset = 15;
constexpr double kAuthenRowHeight = 50;
constexpr double kAuthenButtonWidth = 80;
constexpr double kFooterHeight = 7.5;

// One certificate: its caption on the row, the code its picture is uploaded under, and the key of
// its state in the company record.
struct Slot {
    const char* caption;
    const char* code;
    const char* stateKey;
};

// The position here is the slot index that the button tags, status_, chooseBtn_ and chooseIndex_
// use, so the rows follow this order. The loops and range checks count to 3, and a further entry
// would need them changed too.
constexpr Slot kSlots[] = {
    {"营业执照", KQCompanyInfoModel::kBusinessLicenseSlot, "BusinessLicenseStatus"},
    {"税务登记证", KQCompanyInfoModel::kTaxRegistrationSlot, "TaxRegistrationStatus"},
    {"组织机构代码证", KQCompanyInfoModel::kOrganizationCodeSlot, "OrganizationCodeStatus"},
};

}  // namespace

std::optional<std::string> KQCompanyAuthenController::pageName() const {
    return kPageName;
}

void KQCompanyAuthenController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQCompanyAuthenController>(); });
    // The segue has the same name as the scene, so one constant serves both ways of opening the
    // screen.
    ui::Storyboard::registerSegue(kStoryboard, kScene, kScene);
}

KQCompanyAuthenController::KQCompanyAuthenController() : ui::TableViewController(ui::TableViewStyle::Grouped) {}

KQCompanyAuthenController::~KQCompanyAuthenController() = default;

void KQCompanyAuthenController::viewDidLoad() {
    setTitle(kTitle);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        "保存", [run = KQFormControls::action(*this, &KQCompanyAuthenController::save)](ui::BarButtonItem&) { run(); }));
    buildRows();
    // The screen keeps the chooser and the chooser keeps this callback; a strong pointer here
    // would make them hold each other for good.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    chooser_ = KQPhotoChooser::make(*this, [weak](std::shared_ptr<const ui::Image> image, const std::string&) {
        if (auto self = std::static_pointer_cast<KQCompanyAuthenController>(weak.lock())) self->picked(std::move(image));
    });
    // A certificate is taken whole.
    chooser_->setAllowsEditing(false);
    getData();
}

void KQCompanyAuthenController::buildRows() {
    auto table = tableView();
    const double width = table->bounds().width();
    // Laid out on the cell's own width; the controls follow when the cell is widened.
    auto textRow = [&](const std::string& caption, const std::string& outlet, double rightInset) {
        // Builds a row from a caption and a disabled text field that only displays; the pair is
        // returned so that a certificate row can add its button to the same cell.
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        auto content = cell->contentView();
        const double cellWidth = content->bounds().width();
        auto title = KQFormControls::label(*content, outlet + "Caption",
                                           ui::Rect::make(kAuthenInset, 0, 110, kAuthenRowHeight), 15,
                                           ui::Color::rgb255(51, 51, 51));
        title->setText(caption);
        // The caption takes 110 after the inset and the field the rest. For a certificate row on a
        // cell 320 wide, rightInset is 110, so the field runs from 125 to 210 and the button
        // starts at 225.
        auto field = std::make_shared<ui::TextField>(ui::Rect::make(
            kAuthenInset + 110, 0, cellWidth - kAuthenInset - 110 - rightInset, kAuthenRowHeight));
        field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        field->setAccessibilityLabel(outlet);
        field->setEnabled(false);
        content->addSubview(field);
        addStaticCell(cell, kAuthenRowHeight);
        return std::make_pair(cell, field);
    };
    addStaticSection();
    name_ = textRow("公司名称", "name", kAuthenInset).second;
    addStaticSection();
    for (int i = 0; i < 3; ++i) {
        // The right inset leaves room for the button with an inset on either side of it. Outlet
        // names count from 1, slots from 0.
        auto [cell, field] = textRow(kSlots[i].caption, "status" + std::to_string(i + 1),
                                     2 * kAuthenInset + kAuthenButtonWidth);
        status_[i] = field;
        auto content = cell->contentView();
        auto button = KQFormControls::button(
            *content, "chooseBtn" + std::to_string(i + 1),
            ui::Rect::make(content->bounds().width() - kAuthenInset - kAuthenButtonWidth, 10,
                           kAuthenButtonWidth, 30),
            kChooseTitle, nullptr);
        // choosePhoto learns from this tag which certificate the picture is for.
        button->setTag(i);
        button->setTitleColor(KQThemeColor());
        // The flexible left margin keeps the button at the right edge when the cell is widened,
        // while the field beside it grows.
        button->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
        button->addTarget(this, ui::ControlEventTouchUpInside,
                          KQFormControls::action(*this, &KQCompanyAuthenController::choosePhoto));
        chooseBtn_[i] = button;
    }
    // What may be uploaded; it goes with the save item once nothing can be uploaded any more.
    auto footer = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, 60));
    auto note = KQFormControls::label(*footer, "footerNote",
                                      ui::Rect::make(kAuthenInset, 5, width - 2 * kAuthenInset, 50), 12,
                                      ui::Color::rgb255(153, 153, 153));
    // Zero lifts the limit on lines, so the note can wrap within its 50 points of height.
    note->setNumberOfLines(0);
    note->setText("请上传清晰的证件照片，每项证件一张，审核通过后将显示认证标识。");
    table->setTableFooterView(footer);
}

std::shared_ptr<ui::TextField> KQCompanyAuthenController::status(int slot) const {
    // Gives null for a slot out of range as well as for a field that is gone, so callers need just
    // one check.
    return slot >= 0 && slot < 3 ? status_[slot].lock() : nullptr;
}

std::shared_ptr<ui::Button> KQCompanyAuthenController::chooseBtn(int slot) const {
    return slot >= 0 && slot < 3 ? chooseBtn_[slot].lock() : nullptr;
}

// --- States

void KQCompanyAuthenController::getData() {
    loadStates(true);
}

void KQCompanyAuthenController::loadStates(bool busy) {
    // busy is true for the load the user waits for and false after a refused upload, when a busy
    // message would cover the reason.
    if (busy) KQProgressHUD::showMessage("正在获取");
    auto done = [busy] {
        // A quiet load must not hide the HUD, since the one on screen is the refusal's message and
        // not its own.
        if (busy) KQProgressHUD::hideHUD();
    };
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The cast is sound because the weak pointer was taken from this very object; it gives null
    // once the screen is gone.
    auto screen = [weak] { return std::static_pointer_cast<KQCompanyAuthenController>(weak.lock()); };
    // The callbacks hold the screen weakly, so a slow answer does not keep it alive. The second
    // one only ends the busy HUD and leaves the rows as they were.
    KQCompanyInfoModel::GetCompanyInfo(
        [screen, done](const nlohmann::json& envelope) {
            // Comes before the check on the screen, so the HUD goes away even if the user has
            // already left.
            done();
            auto self = screen();
            auto record = KQCompanyInfoModel::recordElement(envelope);
            if (!self || !record) return;
            // An earlier failed load may have laid the no-network view over the screen; it has to
            // go before the states can be seen.
            KQProgressHUD::hideCustomViewNotNetWorkForView(self->view().get());
            self->showStates(*record);
        },
        [done](const nlohmann::json&) { done(); },
        [screen, done] {
            done();
            if (auto self = screen()) KQProgressHUD::showCustomViewNotNetWorkToView(self->view().get());
        });
}

void KQCompanyAuthenController::showStates(const nlohmann::json& record) {
    if (auto field = name()) field->setText(KQBackendRequest::text(record, "CompanyName"));
    bool uploadable = false;
    for (int i = 0; i < 3; ++i) {
        // The backend's code is kept as text for the two KQCompanyInfoModel helpers and turned
        // into a number for the comparison with 0.
        const std::string code = KQBackendRequest::text(record, kSlots[i].stateKey);
        const std::string state = KQCompanyInfoModel::certificateStateText(code);
        const int value = base::text::intValue(code);
        if (value == 0) uploadable = true;
        auto field = status(i);
        auto button = chooseBtn(i);
        // Code 0 changes the field alone: the button stays enabled and keeps its title, including
        // the one that marks a picked picture.
        if (value == 0) {
            if (field) field->setText(state);
        } else if (!KQCompanyInfoModel::certificateUploadOffered(code)) {
            if (field) field->setText(state);
            if (button) {
                // Where no upload is offered the button repeats the state and is disabled, so the
                // chooser cannot be opened for this slot.
                button->setTitle(state);
                button->setEnabled(false);
            }
        }
    }
    if (!uploadable) {
        // Nothing can be uploaded any more.
        tableView()->setTableFooterView(nullptr);
        navigationItem().setRightBarButtonItem(nullptr);
    }
}

// --- Picking

void KQCompanyAuthenController::choosePhoto(ui::Button& sender) {
    // Remembered until the picture arrives, as the chooser's callback does not say which slot it
    // was opened for. A tag outside the three slots leaves the index alone, because it is used to
    // index kSlots.
    if (sender.tag() >= 0 && sender.tag() <= 2) chooseIndex_ = sender.tag();
    if (chooser_) chooser_->open();
}

void KQCompanyAuthenController::tap() {
    if (chooser_) chooser_->close();
}

void KQCompanyAuthenController::picked(std::shared_ptr<const ui::Image> image) {
    // Without an image nothing changes, and an earlier pick for the slot stays.
    if (!image) return;
    auto data = KQCertificateUpload::certificateData(*image);
    // A picture that cannot be encoded is reported and not stored; the slot keeps its previous
    // data and title.
    if (!data) {
        KQProgressHUD::showError("图片无法上传");
        return;
    }
    // Stored by code, so a second pick for the same certificate replaces the first. The title
    // changes only after the data is in place, which save relies on.
    imgDataDic_[kSlots[chooseIndex_].code] = std::move(*data);
    if (auto button = chooseBtn(chooseIndex_)) button->setTitle(kPickedTitle);
}

// --- Upload

void KQCompanyAuthenController::save() {
    bool anyPicked = false;
    // A pick is recognised by its button's title. The comparison needs a std::string, since two
    // char pointers would be compared by address.
    for (int i = 0; i < 3; ++i)
        if (auto button = chooseBtn(i)) anyPicked = anyPicked || button->currentTitle() == std::string(kPickedTitle);
    if (!anyPicked) {
        KQProgressHUD::showError(kNothingPicked);
        return;
    }
    // One upload of the screen at a time: the busy HUD lets a second tap through.
    KQCertificateUpload::upload(
        *this, imgDataDic_, "",
        [](ui::ViewController& screen, const nlohmann::json&) {
            // upload hands back the screen it was given, which is this class, so the static cast
            // holds.
            auto& self = static_cast<KQCompanyAuthenController&>(screen);
            self.getData();
            // The alert gets the screen as a weak delegate, so an open alert does not keep it
            // alive; its button ends in clickedButtonAtIndex.
            std::weak_ptr<ui::AlertViewDelegate> delegate =
                std::static_pointer_cast<KQCompanyAuthenController>(self.shared_from_this());
            ui::AlertView::make("提示", kUploaded, delegate, std::string("好的"), {})->show();
        },
        // Refused: the picks stay; the states say what the backend holds now (loaded quietly,
        // so that the reason stays on screen).
        [](ui::ViewController& screen, const KQAnswer& answer) {
            // With no network a reload would most likely fail too and lay the no-network view over
            // the picks, so it is left out.
            if (answer.outcome != KQRequestOutcome::NoNetwork)
                static_cast<KQCompanyAuthenController&>(screen).loadStates(false);
        });
}

void KQCompanyAuthenController::clickedButtonAtIndex(ui::AlertView&, int) {
    // The index is ignored because the alert has a single button; confirming the upload closes the
    // screen.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void KQCompanyAuthenController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    view()->endEditing(true);
}

std::optional<double> KQCompanyAuthenController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    // Next to nothing, which leaves the gap between the sections to the 7.5 of the footer.
    return 0.001;
}

std::optional<double> KQCompanyAuthenController::tableViewHeightForFooterInSection(ui::TableView&, int) {
    return kFooterHeight;
}
