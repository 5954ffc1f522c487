#pragma once

// Test hooks of the signalling client. Every test starts from base::resetForTests(), which
// forgets the voice-call server, closes the call socket and restores the hooks.
namespace voip::testing {

// The send and receive time-out of every exchange, navigation included (30 seconds).
void setTimeoutSeconds(double seconds);
// While set, no request thread can start (as when the system has no threads left).
void failThreadStarts(bool fail);
// Request threads that have not ended yet, and a wait (real time) until none runs.
[[nodiscard]] int runningThreads();
bool waitForThreads(double seconds);
// The call socket kept open now, -1 when none.
[[nodiscard]] int callSocket();

}  // namespace voip::testing
