#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace sandbox {

class BackendServer;
struct DemoData;

// The demo backend: the actions the app uses, answered from the JSON files of a data folder.
//   accounts.json  {"accounts": [{"password": text, "loginNames": [text...] (optional),
//                                 "record": {... the account record the login answers ...}}]}
//                  One signs in with the record's UserId or any of its loginNames. The record's
//                  HeadPortraitPath names the account's portrait, a web file ("Portraits/<id>.png")
//                  or "" for none; answers give its address (portraitAddress).
//   answers.json   (optional) {"answers": [{"controller": text, "action": text,
//                                 "signedIn": bool (optional), "answer": {envelope}}]}
//                  Canned envelopes for actions that need no logic; with "signedIn" the caller's
//                  userId and password must belong to an account, else status "0".
//   *.json         every other JSON file, kept by name for the actions that read it
//                  (companies.json, resumes.json, ads.json, positions.json ...).
//   web/<Controller>/<name>  pages and images served as they are at "/<root>/api/<Controller>/<name>".
// Actions with logic live in tables, one file per group of screens (see DemoData.h); a canned
// answer never replaces one.
// Beside the actions it serves the QR code page (QrCodePage.h).
class DemoBackend {
  public:
    // The SMS code the demo "sends" for every registration and password recovery.
    static constexpr const char* kDemoSmsCode = "246810";

    explicit DemoBackend(std::string dataFolder);
    ~DemoBackend();
    DemoBackend(const DemoBackend&) = delete;
    DemoBackend& operator=(const DemoBackend&) = delete;

    // Reads the data folder. On failure nothing is kept and `error` says which file and why.
    [[nodiscard]] bool load(std::string* error = nullptr);

    // The demo world's clock, milliseconds since 1970 (the wall clock unless set): the demo
    // world's seeds count back from the moment this is called (or from load()), and "new since"
    // questions are answered by it. Tests give it the app's test clock, before the backend
    // answers (the seeded favourites and applications are placed again).
    void setClock(std::function<int64_t()> nowMillis);
    // When the user's interview for the position is, as it stands (moved in this run or seeded),
    // milliseconds since 1970; nullopt when none is arranged. Any thread; the messaging service
    // beside the backend names the times of its texts by it (DemoMessagingWorld::Options).
    [[nodiscard]] std::optional<int64_t> interviewAt(const std::string& userId, const std::string& positionId) const;

    // Called with the record of every account a registration adds, on the server's thread; it
    // must not call back into the backend.
    void setAccountAdded(std::function<void(const nlohmann::json& record)> added);
    // Called (on a server thread) with a group whose members an answer changed: an accepted
    // join request.
    void setGroupChanged(std::function<void(const std::string& groupId, const std::string& name,
                                            const std::vector<std::string>& members)>
                             changed);

    // Registers every demo action on the server. The server may outlive this object.
    void install(BackendServer& server) const;

    [[nodiscard]] std::size_t accountCount() const;

  private:
    std::shared_ptr<DemoData> data_;
    std::string folder_;
};

}  // namespace sandbox
