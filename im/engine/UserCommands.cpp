/*
 * Three server commands with the same course: Execute sends the request, Decode reads the answer
 * into members, and Complete hands the outcome to the listener. Decode leaves the members as they
 * were when the answer cannot be read. Complete moves them out, so it has a result to give only
 * once.
 */
#include "im/engine/UserCommands.h"

#include "im/engine/CreateDiscussionListener.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Payload.h"
#include "im/engine/TokenListener.h"
#include "im/engine/UserInfoListener.h"

namespace Vexaro {

CUserInfoCommand::CUserInfoCommand(std::string userId, int conversationType, UserInfoListener* listener)
    : userId_(std::move(userId)), conversationType_(conversationType), listener_(listener) {}

void CUserInfoCommand::Execute() {
    QueryPage("userInf", userId_, 1);
}

void CUserInfoCommand::Decode() {
    Payload answer = NewPayload("GetUserInfoOutput");
    if (!ReadAnswer(answer)) return;
    const std::string answeredId = answer.GetString("userId");
    // An answer that leaves out the id still describes the user asked for.
    user_.userId.SetString(answeredId.empty() ? userId_ : answeredId);
    user_.conversationType = conversationType_;
    user_.name.SetString(answer.GetString("userName"));
    user_.portraitUrl.SetString(answer.GetString("userPortrait"));
    // Saved under the id that was asked for, even when the answer names another one in user_.
    Store().SaveUserInfo(userId_, conversationType_, user_);
}

void CUserInfoCommand::Complete() {
    // The pointers are good only during OnSuccess, so a listener must copy the texts it keeps.
    FinishWithOutcome(this, Result(), listener_, [user = std::move(user_)](auto& listener) {
        listener.OnSuccess(user.userId.ToString().c_str(), user.name.ToString().c_str(),
                           user.portraitUrl.ToString().c_str());
    });
}

void CDownloadUserDataCommand::Execute() {
    Payload request = NewPayload("DownUserExtendOutput");
    // The request has no real parameter; its one field is a fixed 0, and it uses the same payload
    // form as the answer.
    request.SetInt("nothing", 0);
    Query("GuExtend", "", &request);
}

void CDownloadUserDataCommand::Decode() {
    Payload answer = NewPayload("DownUserExtendOutput");
    if (ReadAnswer(answer)) text_ = answer.GetString("info");
}

void CDownloadUserDataCommand::Complete() {
    FinishWithOutcome(this, Result(), listener_,
                      [text = std::move(text_)](auto& listener) { listener.OnSuccess(text.c_str()); });
}

CUploadUserInfoCommand::CUploadUserInfoCommand(std::string name, std::string data, int mode,
                                               TokenListener* listener)
    : name_(std::move(name)), data_(std::move(data)), mode_(mode), listener_(listener) {}

void CUploadUserInfoCommand::Execute() {
    // Mode 0 sends name_ alone as text and leaves data_ unused. In other modes name_ travels as
    // "userId" and data_ as "userName".
    if (mode_ == 0) {
        QueryText("ssoToken", "", name_);
        return;
    }
    Payload request = NewPayload("GetUserInfoOutput");
    request.SetString("userId", name_).SetString("userName", data_);
    Query("upUExt", "", &request);
}

void CUploadUserInfoCommand::Decode() {
    // Both modes read their answer through this form and take the result text from its "startTime"
    // field.
    Payload answer = NewPayload("AddUnpushPeriodInput");
    if (ReadAnswer(answer)) result_ = answer.GetString("startTime");
}

void CUploadUserInfoCommand::Complete() {
    const int status = Result();
    // The text outlives the command for the listener call.
    const std::string result = std::move(result_);
    FinishWith(listener_, status, result.c_str());
}

}  // namespace Vexaro
