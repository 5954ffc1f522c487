/*
 * Sends one request to refresh the stored account's resume, then shows a short note on success or
 * passes the answer to the shared failure handling.
 */
#include "Classes/Kit/widgets/KQResumeRefresh.h"

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/ViewController.h"

namespace KQResumeRefresh {

void refreshResume(ui::ViewController& screen) {
    auto account = KQAccountTool::account();
    // The callback needs neither captures nor the screen it is handed: the note goes on the last
    // window, and the screen only ties the answer to its lifetime.
    KQBackendRequest::send(screen,
                           {KQService::Center, "MemberContacts", "UpdatePersonalResume",
                            KQBackendRequest::accountHeaders(account.get())},
                           [](ui::ViewController&, const KQAnswer& answer) {
                               if (answer.accepted())
                                   KQProgressHUD::showLabelNote(kRefreshedText, kLabelWidth, kLabelHeight,
                                                                kNoteSeconds);
                               else
                                   KQBackendRequest::end(answer);
                           });
}

}  // namespace KQResumeRefresh
