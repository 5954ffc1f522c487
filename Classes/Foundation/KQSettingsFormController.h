#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/TableViewController.h"

struct KQAccount;
namespace ui {
class Button;
class TextField;
}  // namespace ui

// The settings' screens that change the account itself (phone and e-mail binding, account
// cancellation): a grouped table of static form rows (KQFormCell) whose input is checked on
// the device before anything is sent, and whose buttons send one request at a time. A tap on
// the background ends editing; the analytics page runs while the screen shows.
class KQSettingsFormController : public ui::TableViewController {
  public:
    std::optional<std::string> pageName() const override;
    // Checks run in order; each gives the error text when it fails.
    using Check = std::function<std::optional<std::string>()>;

    void viewDidLoad() override;

    void finishInput();

  protected:
    KQSettingsFormController(std::string title, std::string pageName);

    // The text of the first failing check; nullopt when all pass.
    static std::optional<std::string> firstFailure(const std::vector<Check>& checks);
    // The first failing check shows its text as an error; true when all pass.
    static bool passes(const std::vector<Check>& checks);
    // The current password typed in field: the stored account must accept it.
    static Check passwordCheck(const std::shared_ptr<ui::TextField>& field, std::string message);
    // A phone number typed in field.
    static Check phoneNumberCheck(const std::shared_ptr<ui::TextField>& field, std::string message);
    // Some SMS code typed in field.
    static Check codeCheck(const std::shared_ptr<ui::TextField>& field);
    // After a change the backend took: the success text, the change applied to the stored
    // account while it is still the one the request was made for (`sentFor`, read before
    // sending; see KQAccountTool::updateAccountIfStillStored), and the screen, while it is
    // there, pops.
    static void storeAndPop(KQSettingsFormController* screen, const std::string& success,
                            const KQAccount* sentFor, const std::function<void(KQAccount&)>& change);

    // Posts controller/action on the centre service with button closed until the answer. On
    // status "1" succeeded runs with the screen, or null once it is gone: the backend took the
    // change either way. Another status shows the answer's message, a transport failure the
    // no-network notice, and nothing changes.
    template <class Screen>
    void submit(const std::shared_ptr<ui::Button>& button, const std::string& controller,
                const std::string& action, const KQBackendRequest::Headers& headers,
                std::function<void(Screen*, const nlohmann::json&)> succeeded) {
        submitRequest(
            button, controller, action, headers,
            [succeeded = std::move(succeeded)](ui::ViewController* owner, const nlohmann::json& answer) {
                succeeded(static_cast<Screen*>(owner), answer);
            });
    }

  private:
    void submitRequest(const std::shared_ptr<ui::Button>& button, const std::string& controller,
                       const std::string& action, const KQBackendRequest::Headers& headers,
                       std::function<void(ui::ViewController*, const nlohmann::json&)> succeeded);

    std::string pageName_;
};
