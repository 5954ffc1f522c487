#pragma once

// The engine's result codes as its listeners receive them. 0 is success; a server's own
// status (an answer's, or an HTTP status of a transfer) is passed on as it is.
namespace Vexaro::codes {

inline constexpr int kSuccess = 0;

// The connection and the navigation request.
inline constexpr int kNoConnection = 30001;
inline constexpr int kNetworkUnavailable = 30002;
inline constexpr int kResponseTimeout = 30003;
inline constexpr int kNavigationSendFailed = 30004;
inline constexpr int kNavigationConnectFailed = 30005;
inline constexpr int kNavigationReceiveFailed = 30006;
// An HTTP status other than 200, without a server in the answer.
inline constexpr int kNavigationRefused = 30007;
// An answer of 200 without a server.
inline constexpr int kNavigationWithoutServer = 30008;
inline constexpr int kNameNotResolved = 30009;
inline constexpr int kServerConnectFailed = 30010;
inline constexpr int kSocketDisconnected = 30011;
inline constexpr int kPingSendFailed = 30012;
inline constexpr int kPingUnanswered = 30013;
inline constexpr int kSendFailed = 30014;

// The server's answer to CONNECT, and its DISCONNECT.
inline constexpr int kConnectAckTimeout = 31000;
inline constexpr int kVersionIncorrect = 31001;
inline constexpr int kIdRejected = 31002;
inline constexpr int kServerUnavailable = 31003;
inline constexpr int kTokenIncorrect = 31004;
// The same number: a connect answered without a user id.
inline constexpr int kUserIdInvalid = 31004;
inline constexpr int kNotAuthorized = 31005;
inline constexpr int kPackageNameInvalid = 31007;
inline constexpr int kAppBlocked = 31008;
inline constexpr int kUserBlocked = 31009;
inline constexpr int kKicked = 31010;
inline constexpr int kServerDisconnected = 31011;

// Media transfers.
inline constexpr int kEmptyUpload = 32002;
// A download whose owner gave it up (TransferControl::Cancel) before it ended.
inline constexpr int kTransferCancelled = 32003;

// The client and its entry points.
inline constexpr int kClientUninitialized = 33001;
inline constexpr int kUserStoreUnavailable = 33002;
inline constexpr int kParameterInvalid = 33003;
inline constexpr int kRemoteHistoryFailed = 33007;

}  // namespace Vexaro::codes
