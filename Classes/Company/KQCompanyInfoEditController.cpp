/*
 * Lays out a company's profile, fills it from a fetched record and sends a new logo or certificate
 * picture. Labels and upload buttons are stored under names while the layout is built, and later
 * steps find them by those names. A fetched record replaces model_ and is drawn from there; a
 * finished upload changes one field of model_ and refreshes only the part concerned. One photo
 * chooser serves both kinds of upload, so isAuthentication_ and authenticationType_ must be set
 * before it opens, as they decide where the picked picture goes. Callbacks given to the fetch and
 * the chooser hold the screen weakly.
 */
#include "Classes/Company/KQCompanyInfoEditController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "Classes/Company/KQCertificateUpload.h"
#include "Classes/Company/KQCompanyIntroController.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr double kInfoEditInset = 15;
constexpr double kHeadHeight = 90;
constexpr double kLogoSide = 60;
constexpr double kInfoEditRowHeight = 40;
constexpr double kCaptionWidth = 80;
// The least height of the introduction's row: fitIntroduction uses it as the floor and lets a
// longer text exceed it.
constexpr double kIntroHeight = 100;
constexpr double kInfoEditButtonWidth = 80;
constexpr double kInfoEditGap = 10;

const ui::Color kCaption = ui::Color::rgb255(102, 102, 102);
const ui::Color kText = ui::Color::rgb255(51, 51, 51);
const ui::Color kLockedTitle = ui::Color::rgb255(102, 102, 102);
// Also fills the logo's place behind the picture.
const ui::Color kLockedBackground = ui::Color::rgb255(225, 225, 225);
const ui::Color kOpenBackground = ui::Color::rgb255(19, 181, 177);

// The outlet is the key under which the value label goes into labels_. showDataToView asks for the
// same spelling, and a name that matches no label is skipped silently, so both places have to
// change together.
struct TextRow {
    const char* caption;
    const char* outlet;
};

constexpr TextRow kTextRows[] = {{"公司名称", "CompanyName"}, {"公司性质", "CompanyType"}, {"公司规模", "CompanySize"},
                                 {"联系电话", "Tel"},         {"传真", "Fax"},             {"公司网址", "Website"},
                                 {"邮箱", "Email"},           {"所在地区", "Area"},        {"详细地址", "Address"}};

// The slot is both the code an upload is sent for and the key of the button in uploadButtons_;
// statusOutlet is the key of the state label in labels_.
struct CertificateRow {
    const char* caption;
    const char* slot;
    const char* statusOutlet;
    const char* buttonOutlet;
};

// The order is tied to the uploads array in buildLayout, which is matched to these rows by index.
// Moving a row here without moving its action there would make a button upload for another slot.
constexpr CertificateRow kCertificateRows[] = {
    {"营业执照", KQCompanyInfoModel::kBusinessLicenseSlot, "BusinessLicenseStatus", "uploadBusinessLicenseBtn"},
    {"税务登记证", KQCompanyInfoModel::kTaxRegistrationSlot, "TaxRegistrationStatus", "uploadTaxRegistrationBtn"},
    {"组织机构代码证", KQCompanyInfoModel::kOrganizationCodeSlot, "OrganizationCodeStatus", "uploadOrganizationCodeBtn"},
};

}  // namespace

KQCompanyInfoEditController::KQCompanyInfoEditController() = default;

KQCompanyInfoEditController::~KQCompanyInfoEditController() = default;

std::optional<std::string> KQCompanyInfoEditController::pageName() const {
    return kPageName;
}

void KQCompanyInfoEditController::viewDidLoad() {
    setTitle(kTitle);
    buildLayout();
    getData();
}

// Places everything from the top down with frames computed from the view's width at this moment;
// the autoresizing masks take care of later width changes. The view tree owns the views and the
// members keep weak pointers, so each later use has to lock one and allow for null.
void KQCompanyInfoEditController::buildLayout() {
    auto root = view();
    root->setBackgroundColor(ui::Color::rgb255(239, 239, 244));
    const double width = root->bounds().width();
    auto scroll = std::make_shared<ui::ScrollView>(root->bounds());
    scroll->setAccessibilityLabel("scrollView");
    scroll->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    root->addSubview(scroll);
    scroll_ = scroll;

    // Logo (a tap replaces it) and the edit button.
    auto head = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kHeadHeight));
    head->setBackgroundColor(ui::Color::white());
    head->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    scroll->addSubview(head);
    auto logo = std::make_shared<ui::ImageView>(
        ui::Rect::make(kInfoEditInset, (kHeadHeight - kLogoSide) / 2, kLogoSide, kLogoSide));
    logo->setAccessibilityLabel("headImageView");
    logo->setBackgroundColor(kLockedBackground);
    head->addSubview(logo);
    headImageView_ = logo;
    // The button has the logo's frame, no title and a background of alpha 0, so the picture stays
    // visible while a tap on it starts the replacement.
    auto change = KQFormControls::button(*head, "updateHead", logo->frame(), "",
                                         KQFormControls::action(*this, &KQCompanyInfoEditController::updateHead));
    change->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0));
    // Right-aligned with the common inset: at a width of 320 it starts at 320 - 15 - 60 = 245. The
    // flexible left margin keeps that distance from the right edge when the head is resized.
    auto edit = KQFormControls::button(
        *head, "editBaseInfo", ui::Rect::make(width - kInfoEditInset - 60, (kHeadHeight - 30) / 2, 60, 30),
        "编辑", KQFormControls::action(*this, &KQCompanyInfoEditController::editBaseInfo));
    edit->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);

    double y = kHeadHeight + kInfoEditGap;
    // Adds a white line at the current y and moves y past it, so rows appear in the order of the
    // calls. The caption takes the height of a plain row even in a taller line, which keeps it
    // level with the first text row's captions instead of centring it beside the introduction.
    auto row = [&](const char* caption, const char* outlet, double height) {
        auto line = std::make_shared<ui::View>(ui::Rect::make(0, y, width, height));
        line->setBackgroundColor(ui::Color::white());
        line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        scroll->addSubview(line);
        auto title = KQFormControls::label(
            *line, std::string(outlet) + "Caption",
            ui::Rect::make(kInfoEditInset, 0, kCaptionWidth, kInfoEditRowHeight), 14, kCaption);
        title->setText(caption);
        y += height;
        return line;
    };
    for (const auto& text : kTextRows) {
        auto line = row(text.caption, text.outlet, kInfoEditRowHeight);
        // The value fills what the caption and the two insets leave: at a width of 320 it runs
        // from 95 for 210 and ends at 305, one inset from the edge.
        auto value = KQFormControls::label(
            *line, text.outlet,
            ui::Rect::make(kInfoEditInset + kCaptionWidth, 0, width - 2 * kInfoEditInset - kCaptionWidth,
                           kInfoEditRowHeight),
            14, kText);
        labels_.emplace_back(text.outlet, value);
    }
    auto introLine = row("公司介绍", "CompanyInformation", kIntroHeight);
    auto intro =
        KQFormControls::label(*introLine, "CompanyInformation",
                              ui::Rect::make(kInfoEditInset + kCaptionWidth, 5,
                                             width - 2 * kInfoEditInset - kCaptionWidth, kIntroHeight - 10),
                              14, kText);
    // Zero lifts the limit on lines, without which fitIntroduction could not measure the whole
    // text.
    intro->setNumberOfLines(0);
    labels_.emplace_back("CompanyInformation", intro);
    // The row is kept besides its label because fitIntroduction has to resize both.
    introductionRow_ = introLine;

    y += kInfoEditGap;
    using Action = void (KQCompanyInfoEditController::*)();
    const Action uploads[] = {&KQCompanyInfoEditController::uploadBusinessLicense,
                              &KQCompanyInfoEditController::uploadTaxRegistration,
                              &KQCompanyInfoEditController::uploadOrganizationCode};
    for (size_t i = 0; i < std::size(kCertificateRows); ++i) {
        const auto& certificate = kCertificateRows[i];
        auto line = row(certificate.caption, certificate.statusOutlet, kInfoEditRowHeight + kInfoEditGap);
        // Rows placed under the introduction have to be listed here, otherwise they would stay put
        // when it grows and be covered by it.
        rowsBelowIntroduction_.push_back(line);
        // Leaves one inset free before the button: at a width of 320 the state starts at 125, is
        // 85 wide and ends at 210, and the button starts at 225.
        auto state = KQFormControls::label(
            *line, certificate.statusOutlet,
            ui::Rect::make(kInfoEditInset + kCaptionWidth + 30, 0,
                           width - 3 * kInfoEditInset - kCaptionWidth - 30 - kInfoEditButtonWidth,
                           kInfoEditRowHeight),
            14, kText);
        labels_.emplace_back(certificate.statusOutlet, state);
        auto button = KQFormControls::button(
            *line, certificate.buttonOutlet,
            ui::Rect::make(width - kInfoEditInset - kInfoEditButtonWidth, 7, kInfoEditButtonWidth, 28),
            kUploadTitle, KQFormControls::action(*this, uploads[i]));
        button->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
        button->layer().cornerRadius = 4;
        uploadButtons_.emplace_back(certificate.slot, button);
    }
    // At this point the content is 730 high: head 90, gap 10, nine text rows 360, introduction
    // 100, gap 10, three certificate rows 150, closing gap 10. fitIntroduction later adjusts this
    // figure by differences.
    scroll->setContentSize({width, y + kInfoEditGap});
}

// Returning from the introduction form passes through here as well, so a change saved there is
// picked up by the new fetch and needs no message between the two screens.
void KQCompanyInfoEditController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    getData();
}

// Null both for an unknown name and for a label whose view is gone, so callers test the result
// before using it.
std::shared_ptr<ui::Label> KQCompanyInfoEditController::label(const std::string& outlet) const {
    for (const auto& [name, label] : labels_)
        if (name == outlet) return label.lock();
    return nullptr;
}

// Searches by slot code, not by the button's outlet name; null has the same two causes as in
// label.
std::shared_ptr<ui::Button> KQCompanyInfoEditController::uploadButton(const std::string& slot) const {
    for (const auto& [code, button] : uploadButtons_)
        if (code == slot) return button.lock();
    return nullptr;
}

// --- Loading and display

void KQCompanyInfoEditController::getData() {
    KQProgressHUD::showMessage("正在获取");
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Locks the screen only when an answer arrives. A strong pointer here would keep a closed
    // screen alive until the request ends.
    auto screen = [weak] { return std::static_pointer_cast<KQCompanyInfoEditController>(weak.lock()); };
    KQCompanyInfoModel::GetCompanyInfo(
        [screen](const nlohmann::json& envelope) {
            // Comes before the checks below, so the progress message goes away even if the screen
            // is gone or the answer holds no record.
            KQProgressHUD::hideHUD();
            auto self = screen();
            auto record = KQCompanyInfoModel::fromAnswer(envelope);
            // Without a readable record the previous model_ and the texts on display stay as they
            // are.
            if (!self || !record) return;
            KQProgressHUD::hideCustomViewNotNetWorkForView(self->view().get());
            // The record is replaced as a whole, so a status set locally after an upload gives way
            // to what the backend reports.
            self->model_ = std::move(*record);
            self->showDataToView();
        },
        [](const nlohmann::json& envelope) {
            // Nothing here needs the screen, so a refusal is shown even if the screen has been
            // closed.
            KQProgressHUD::hideHUD();
            KQBackendRequest::showRefusal(envelope);
        },
        [screen] {
            KQProgressHUD::hideHUD();
            if (auto self = screen()) KQProgressHUD::showCustomViewNotNetWorkToView(self->view().get());
        });
}

void KQCompanyInfoEditController::showDataToView() {
    // The outlets exist only once the view has loaded; model_ keeps the data until then.
    if (!isViewLoaded()) return;
    if (auto logo = headImageView())
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*logo, model_.Path, ui::ImageBox(logo->frame().size),
                                                        KQLoadeRemoteImage::PictureOf::Company);
    auto show = [this](const char* outlet, const std::string& text) {
        if (auto shown = label(outlet)) shown->setText(text);
    };
    show("CompanyName", model_.CompanyName);
    show("CompanyType", model_.CompanyType);
    show("CompanySize", model_.CompanySize);
    show("Tel", model_.Tel);
    show("Fax", model_.Fax);
    show("Website", model_.Website);
    show("Email", model_.Email);
    // The record holds one Address text that feeds two rows: the region, present only if the split
    // finds one, and the street.
    const auto place = KQCompanyInfoModel::splitAddress(model_.Address);
    if (place.region) show("Area", *place.region);
    show("Address", place.street);
    show("CompanyInformation", model_.CompanyInformation);
    // Has to follow the setting of the introduction's text, because it measures the label.
    fitIntroduction();
    showAuthenticationStatus();
}

// As the position page's company block: the whole introduction shows, however long.
void KQCompanyInfoEditController::fitIntroduction() {
    auto row = introductionRow_.lock();
    auto intro = label("CompanyInformation");
    auto scroll = scroll_.lock();
    if (!row || !intro || !scroll) return;
    // Measures at the label's present width and rounds up, so that a fraction of a unit does not
    // cut off the last line.
    const double textHeight = std::ceil(intro->sizeThatFits({intro->bounds().width(), 0}).height);
    const double height = std::max(kIntroHeight, textHeight + 10);
    // The difference is taken from the row's present height, not from its first one, so repeated
    // calls do not add up. A text 137.2 high gives 138, a row of 148 and a shift of 48; a short
    // text afterwards gives 100 and a shift of -48, which moves everything back.
    const double grown = height - row->frame().height();
    if (grown == 0) return;
    const ui::Rect frame = row->frame();
    row->setFrame(ui::Rect::make(frame.x(), frame.y(), frame.width(), height));
    const ui::Rect text = intro->frame();
    // The 10 taken off is the margin of 5 above and below the text, the same as in buildLayout.
    intro->setFrame(ui::Rect::make(text.x(), text.y(), text.width(), height - 10));
    for (const auto& weak : rowsBelowIntroduction_)
        if (auto below = weak.lock()) below->setFrame(below->frame().offsetBy(0, grown));
    const ui::Size content = scroll->contentSize();
    scroll->setContentSize({content.width, content.height + grown});
}

// Draws the three certificate rows from model_ alone, so it can run after a fetch as well as after
// a single upload. A slot that takes no upload shows its state on the button too, in place of the
// upload title.
void KQCompanyInfoEditController::showAuthenticationStatus() {
    for (const auto& certificate : kCertificateRows) {
        const std::string& code = model_.certificateStatus(certificate.slot);
        const std::string state = KQCompanyInfoModel::certificateStateText(code);
        if (auto button = uploadButton(certificate.slot)) {
            if (!KQCompanyInfoModel::certificateUploadOffered(code)) {
                button->setTitle(state);
                button->setTitleColor(kLockedTitle);
                button->setBackgroundColor(kLockedBackground);
                button->setEnabled(false);
            } else {
                button->setTitle(kUploadTitle);
                button->setTitleColor(ui::Color::white());
                button->setBackgroundColor(kOpenBackground);
            }
        }
        if (auto status = label(certificate.statusOutlet)) status->setText(state);
    }
}

// --- Actions

void KQCompanyInfoEditController::updateHead() {
    // authenticationType_ may keep an older slot, since it is read only while this flag is true.
    isAuthentication_ = false;
    showUploadView();
}

// Both members are set before the chooser opens, because showUploadView reads the flag at once and
// the picked picture is routed by it later.
void KQCompanyInfoEditController::uploadCertificate(const char* slot) {
    isAuthentication_ = true;
    authenticationType_ = slot;
    showUploadView();
}

void KQCompanyInfoEditController::uploadBusinessLicense() {
    uploadCertificate(KQCompanyInfoModel::kBusinessLicenseSlot);
}

void KQCompanyInfoEditController::uploadTaxRegistration() {
    uploadCertificate(KQCompanyInfoModel::kTaxRegistrationSlot);
}

void KQCompanyInfoEditController::uploadOrganizationCode() {
    uploadCertificate(KQCompanyInfoModel::kOrganizationCodeSlot);
}

void KQCompanyInfoEditController::showUploadView() {
    // The chooser is made on first use and then kept. Its callback reads isAuthentication_ when a
    // picture arrives instead of capturing it, which lets one chooser serve the logo and the
    // certificates. It holds the screen weakly because the screen owns the chooser, and a strong
    // pointer would form a cycle.
    if (!chooser_) {
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        chooser_ = KQPhotoChooser::make(*this, [weak](std::shared_ptr<const ui::Image> image, const std::string& name) {
            auto self = std::static_pointer_cast<KQCompanyInfoEditController>(weak.lock());
            if (!self) return;
            if (self->isAuthentication_)
                self->saveAuthentication(std::move(image));
            else
                self->savePortrait(std::move(image), name);
        });
    }
    // The logo is cropped in the picker; a certificate is taken whole.
    chooser_->setAllowsEditing(!isAuthentication_);
    chooser_->open();
}

// The form's scene is put into the storyboard by KQCompanyIntroController::registerScenes, which
// has to run first. If the board, the scene or the navigation controller is missing, the tap does
// nothing.
void KQCompanyInfoEditController::editBaseInfo() {
    auto board = ui::Storyboard::storyboardWithName(KQCompanyIntroController::kStoryboard);
    auto form = board ? board->instantiateViewControllerWithIdentifier(KQCompanyIntroController::kScene) : nullptr;
    auto navigation = navigationController();
    if (form && navigation) navigation->pushViewController(form, true);
}

// --- Uploads

void KQCompanyInfoEditController::savePortrait(std::shared_ptr<const ui::Image> image, const std::string& name) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The image is captured as well as passed, since it is shown only after the upload has
    // delivered its path.
    KQPortraitUpload::savePortrait(*this, image, name, [weak, image](const std::string& path) {
        auto self = std::static_pointer_cast<KQCompanyInfoEditController>(weak.lock());
        if (!self) return;
        // Keeps the record in step with the picture, so a later showDataToView loads the new logo
        // and not the former one.
        self->model_.Path = path;
        // The picture as picked, not the uploaded copy.
        if (auto logo = self->headImageView()) logo->setImage(image);
    });
}

// Returns a pointer into model_, so writing through it changes the record that
// showAuthenticationStatus draws. Null for a slot other than these three.
std::string* KQCompanyInfoEditController::statusField(const std::string& slot) {
    if (slot == KQCompanyInfoModel::kBusinessLicenseSlot) return &model_.BusinessLicenseStatus;
    if (slot == KQCompanyInfoModel::kTaxRegistrationSlot) return &model_.TaxRegistrationStatus;
    if (slot == KQCompanyInfoModel::kOrganizationCodeSlot) return &model_.OrganizationCodeStatus;
    return nullptr;
}

// A null picture is dropped silently, while one that cannot be turned into upload data is reported
// to the user and nothing is sent.
void KQCompanyInfoEditController::saveAuthentication(std::shared_ptr<const ui::Image> image) {
    if (!image) return;
    auto data = KQCertificateUpload::certificateData(*image);
    if (!data) {
        KQProgressHUD::showError("图片无法上传");
        return;
    }
    // The slot sent is the one marked, whatever is tapped while the answer is on its way.
    const std::string slot = authenticationType_;
    KQCertificateUpload::upload(*this, {{slot, std::move(*data)}}, slot,
                                [slot](ui::ViewController& screen, const nlohmann::json&) {
                                    KQProgressHUD::showSuccess("上传成功");
                                    // The cast relies on the upload handing back the controller it
                                    // was started with.
                                    auto& self = static_cast<KQCompanyInfoEditController&>(screen);
                                    // Only the local copy is marked, which shows the new state
                                    // without waiting for another fetch.
                                    if (std::string* status = self.statusField(slot)) *status = "1";
                                    self.showAuthenticationStatus();
                                });
}
