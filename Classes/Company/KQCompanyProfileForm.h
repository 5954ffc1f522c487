#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KKAdrress.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewController.h"

struct KQAccount;
namespace ui {
class TextField;
}  // namespace ui

// What the company's two profile forms (the introduction and the contact details) share: the
// contact rows (telephone, fax, web site, e-mail, region, street, map location), the load of
// the company information answer under "正在获取", the region and map pickers, the e-mail
// check and the save under "正在保存" that ends with "保存成功" and a return to the screen
// below. Each form adds its own rows, its required fields and its request.
//
// A load or save answered with another status shows the answer's message; a failed load
// lays the no-network view over the form, which a later successful load takes away again.
// One save at a time: while it runs a second "保存" sends nothing; after a refusal or a
// failure the button saves again.
class KQCompanyProfileForm : public ui::TableViewController, public ui::AlertViewDelegate {
  public:
    static constexpr const char* kStoryboard = "KQCompanyProfileTableViewController";
    static constexpr const char* kLoadingText = "正在获取";
    static constexpr const char* kSavingText = "正在保存";
    static constexpr const char* kSavedText = "保存成功";
    static constexpr const char* kBadEmail = "请输入有效的邮箱地址";

    KQCompanyProfileForm();
    ~KQCompanyProfileForm() override;

    void viewDidLoad() override;

    void getData();
    void save();
    void back();
    void finishInput();
    void chooseRootAddress();
    void chooseLocation();
    // Where the region picker opens for the region field's text; a "未填写" text is first
    // replaced in the field by the default region (and stays when the picker is cancelled).
    [[nodiscard]] KKAdrress regionPickerDefault();

    // The first check the fields fail, nullopt when they pass.
    [[nodiscard]] std::optional<std::string> validationError() const;
    // The header fields of the save, in order.
    [[nodiscard]] virtual KQBackendRequest::Headers requestHeaders() const = 0;

    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // --- The contact rows.
    [[nodiscard]] std::shared_ptr<ui::TextField> phone() const { return phone_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> fax() const { return fax_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> webSite() const { return webSite_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> email() const { return email_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> rootAddress() const { return rootAddress_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> adress() const { return adress_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> location() const { return location_.lock(); }

  protected:
    [[nodiscard]] virtual std::string formTitle() const = 0;
    std::optional<std::string> pageName() const override = 0;
    // The save's action of MemberContacts.
    [[nodiscard]] virtual std::string saveAction() const = 0;
    // The error of a missing required field.
    [[nodiscard]] virtual std::string incompleteText() const = 0;
    // The required texts, in the order they are checked.
    [[nodiscard]] virtual std::vector<std::string> requiredTexts() const = 0;
    // Rows before and after the contact rows.
    virtual void addLeadingRows() {}
    virtual void addTrailingRows() {}
    // The record element of a loaded answer into the rows (the base fills the contact rows).
    virtual void showRecord(const nlohmann::json& element);
    // A save the backend took, before the alert.
    virtual void saved() {}
    // The stored account as the last save read it before sending; nullptr without one.
    [[nodiscard]] const std::shared_ptr<KQAccount>& accountSentFor() const { return sentFor_; }

    // A one-line row; `picked` makes it one a picker fills, opened by selecting the row.
    std::shared_ptr<ui::TextField> fieldRow(const std::string& caption, const std::string& outlet,
                                            const std::string& placeholder, std::function<void()> picked = {});
    // The contact headers, from Tel to Longitude, each through the cipher.
    void appendContactHeaders(KQBackendRequest::Headers& headers) const;

  private:
    void loaded(const nlohmann::json& envelope);
    void answered(const nlohmann::json& envelope);

    std::vector<std::function<void()>> rowActions_;
    std::shared_ptr<KQAccount> sentFor_;
    std::weak_ptr<ui::TextField> phone_;
    std::weak_ptr<ui::TextField> fax_;
    std::weak_ptr<ui::TextField> webSite_;
    std::weak_ptr<ui::TextField> email_;
    std::weak_ptr<ui::TextField> rootAddress_;
    std::weak_ptr<ui::TextField> adress_;
    std::weak_ptr<ui::TextField> location_;
};
