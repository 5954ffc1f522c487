#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

struct KQAccount;
class PlaceholderTextView;

// Edits the account's personal signature ("修改个性签名"), for seekers and companies alike:
// created plainly and pushed by either centre. At most 30 UTF-16 units, line breaks counted;
// the service receives it on one line, the stored account keeps the breaks.
//
// The editor leaves only when the service takes the signature (status "1"), after storing it
// in the account; a refusal shows its message and keeps the text; a lost connection lays the
// no-network placeholder over the editor. A save sends nothing more while one is on its way.
// The signature goes into the account the save was made for, while it is still stored, even
// once the editor is gone; never into an account stored after it.
// Main thread only.
class KQSignatureController : public ui::ViewController {
  public:
    static constexpr const char* kPageName = "修改个人签名页";
    static constexpr size_t kMaxLength = 30;

    std::string className() const override { return "KQSignatureController"; }
    std::optional<std::string> pageName() const override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void save();
    void back();

    [[nodiscard]] std::shared_ptr<KQAccount> account() const { return account_; }
    void setAccount(std::shared_ptr<KQAccount> account) { account_ = std::move(account); }
    [[nodiscard]] std::shared_ptr<PlaceholderTextView> textView() const { return textView_.lock(); }

  private:
    std::shared_ptr<KQAccount> account_;
    std::weak_ptr<PlaceholderTextView> textView_;
    bool keyboardOpened_ = false;
};
