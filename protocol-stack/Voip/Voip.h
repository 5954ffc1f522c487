#pragma once

// The voice-call signalling client.
//
// StartVoip finds the voice-call server (once per process, through the messaging service's
// navigation, setting "vexaro.navigationUrl"), asks it for a session and a media relay, and
// registers with the relay from the call's local port, on which the media engine later streams
// the call's audio. AcceptVoip registers the callee with the relay an invitation named, when
// that relay is the server's; EndVoip ends the call. One call at a time: the process keeps one call state
// (server, relay, local port, and the call socket the exchange leaves open), guarded by one lock.
//
// Every entry point copies its strings, returns at once and runs its exchange on a detached
// thread of its own, which reports exactly once through the listener on that thread. A
// listener must stay alive until its report; the client never touches it afterwards.
//
// An exchange's socket becomes the call socket only once the exchange has succeeded, so an
// end request made while the same call's start still runs leaves that start alone; a thread
// that cannot start reports kVoipSocketFailed at once, on the caller's thread. Each StartVoip
// and AcceptVoip begins a new call: an exchange of an earlier call that ends later (its result
// late) still reports, but no longer writes the call state or keeps its socket, and an end
// request closes the call socket only of the call it was made for.
//
// Peers are checked before anything is sent to them: an address must be dotted IPv4 and a
// port 1 to 65535, and a reply counts only when it comes from the address and port its
// request went to. Nothing logged carries the token.

class IVoipCallback {
  public:
    virtual ~IVoipCallback() = default;
    // A completed call start: "session|relay address|relay port|server port". The result is
    // not looked at.
    virtual int OnData(const char* data, int length) = 0;
    // Every other outcome: one of the failure codes below with the system's text (or what
    // failed), or the status of a reply (200 included for an acceptance or an end).
    virtual void OnError(int code, const char* message) = 0;
};

enum VoipFailureCode : int {
    // The call start found no voice-call server: no app key or token, an HTTP failure, or an
    // answer without a usable "voipServer".
    kVoipNavigationFailed = -1,
    // The UDP socket, or the request's thread, could not be made.
    kVoipSocketFailed = -2,
    // The local port could not be bound.
    kVoipBindFailed = -3,
    // The datagram could not be sent, or its destination is no usable address and port.
    kVoipSendFailed = -4,
    // No usable reply: none within the time-out, or one that cannot be read, or a call reply
    // naming a relay that is no usable address and port.
    kVoipNoReply = -5,
};

// Outgoing call: userId is the caller (the signed-in user), targetId the callee.
void StartVoip(const char* appKey, const char* token, const char* userId, const char* targetId, int localPort,
               IVoipCallback* callback);
// Accepting an invitation's call: the relay is the invitation's, the control port the server's.
// The relay must be one of the voice-call server's (voip::isTrustedRelay), found first through
// the navigation with the app key and token when no request of the process has yet: otherwise
// kVoipSendFailed and nothing is sent (kVoipNavigationFailed when no server can be found). The
// call's end goes to the server's own port, which the caller names as the control port; another
// port named there is not taken, and none changes where later calls go.
void AcceptVoip(const char* appKey, const char* token, const char* sessionId, const char* callerId,
                const char* relayAddress, int relayPort, int localPort, int controlPort,
                IVoipCallback* callback);
// Ends the current call, from local port + 10 to the relay's address and the server port.
// userId (the other party) is not sent.
void EndVoip(const char* appKey, const char* sessionId, const char* userId, IVoipCallback* callback);
// Ends a call that is no longer the current one (a call start whose result came after a newer
// call began): the same request with that call's own relay, ports and local port, leaving the
// current call's state and socket alone.
void EndVoipSession(const char* appKey, const char* sessionId, const char* userId, const char* relayAddress,
                    int relayPort, int serverPort, int localPort, IVoipCallback* callback);
// Holds UDP ports localPort and localPort + 10 for the next call from now on, so that no other
// socket (another call on the device) takes them before its signalling does; false, holding
// nothing new, while another socket holds either. The call start or acceptance and the end on
// these ports take the held sockets; a newer reservation lets the older one go.
bool ReserveVoipPorts(int localPort);
// Runs function(argument) on a new detached thread: 0, or the system's error number.
int StartThread(void* (*function)(void*), void* argument);
