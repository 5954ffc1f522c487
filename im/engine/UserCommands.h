#pragma once

#include <string>

#include "im/engine/AccountCommandBase.h"
#include "im/engine/UserRecord.h"

namespace Vexaro {

class CreateDiscussionListener;
class PublishAckListener;
class TokenListener;
class UserInfoListener;

// Another user's name and portrait ("userInf", target: the user id), stored as a user of
// the given conversation type (always 1) and reported to the listener.
class CUserInfoCommand : public CQueryCommandBase {
  public:
    CUserInfoCommand(std::string userId, int conversationType, UserInfoListener* listener);
    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    std::string userId_;
    int conversationType_;
    UserRecord user_;
    UserInfoListener* listener_;
};

// Keeps the user's free-form data text on the server ("SuExtend").
class CUploadUserDataCommand : public CTextAckCommand {
  public:
    CUploadUserDataCommand(const std::string& text, PublishAckListener* listener)
        : CTextAckCommand("SuExtend", text, listener) {}
};

// Reads the user's data text back ("GuExtend"); "" when the server keeps none.
class CDownloadUserDataCommand : public CQueryCommandBase {
  public:
    explicit CDownloadUserDataCommand(CreateDiscussionListener* listener) : listener_(listener) {}
    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    std::string text_;
    CreateDiscussionListener* listener_;
};

// Hands the user's name and data to the server: mode 0 asks for a sign-on token for the
// name ("ssoToken"), any other mode uploads both ("upUExt"). The answer's text reaches the
// listener with the status.
class CUploadUserInfoCommand : public CQueryCommandBase {
  public:
    CUploadUserInfoCommand(std::string name, std::string data, int mode, TokenListener* listener);
    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    std::string name_;
    std::string data_;
    std::string result_;
    int mode_;
    TokenListener* listener_;
};

}  // namespace Vexaro
