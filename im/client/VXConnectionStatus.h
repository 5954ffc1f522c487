#pragma once

// Where the connection to the messaging server stands. The facade keeps the last one for the
// process; the status delegate hears every change. The delegate may also hear the raw engine
// code 31004 (token refused without a token-incorrect handler), which is why delegates take
// an int.
enum VXConnectionStatus : int {
    VXConnectionStatusUnknown = -1,
    VXConnectionStatusConnected = 0,
    VXConnectionStatusNetworkUnavailable = 1,
    VXConnectionStatusViaCellular = 4,
    VXConnectionStatusViaWiFi = 5,
    VXConnectionStatusKickedOffline = 6,
    VXConnectionStatusServerBusy = 8,     // engine codes 2003, 3002
    VXConnectionStatusServerRefused = 9,  // engine codes 2001, 2002, 2004
    VXConnectionStatusConnecting = 10,
    VXConnectionStatusUnconnected = 11,
    VXConnectionStatusSignedOut = 12,
};

// The status an engine code (or a reachability status: 0 none, 1 Wi-Fi, 2 cellular) stands for.
VXConnectionStatus VXConnectionStatusFromCode(int code);

// Engine codes the connection logic reacts to.
namespace vxcode {
inline constexpr int kRefused = -1000;  // a connect the facade refuses itself
inline constexpr int kNoConnection = 30001;
inline constexpr int kNetworkUnavailable = 30002;
inline constexpr int kConnectAckTimeout = 31000;
inline constexpr int kTokenIncorrect = 31004;
inline constexpr int kKicked = 31010;
inline constexpr int kStoreReady = 33005;
}  // namespace vxcode
