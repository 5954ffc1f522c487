#pragma once

#include <signal.h>

#include "tools/kqx-im/Options.h"

namespace kqxim {

// kqx-im --facade: initialises the client library's facade and connects with the token; the
// facade reconnects by itself. Prints, one line each:
//   status N                       every connection status the facade reports
//   connected user ID | connect-error N | token incorrect      the connect's answer
//   sent #n id LOCALID uid UID     a send's success (its local id and message UID)
//   send-failed #n id LOCALID code N   a send's failure; with --resend then "resend #n" when
//                                  it goes again (at once while connected, else at the next 0)
//   message from S in T:ID OBJECTNAME left N uid UID: TEXT    an arriving message, decoded
//   stored DIRECTION STATUS uid UID: TEXT   with --dump, the conversation's stored messages
//                                  (direction 1 own, 2 received; status: sent or read status)
//   location status N | location join ID | location quit ID | location from ID LAT LON |
//   location failed TEXT | location start-failed ID | location-error N
//                                  with --share-location, the share's notices (the fix comes
//                                  from the settings "device.latitude", "device.longitude");
//                                  leaving quits the sharing
// until SIGINT/SIGTERM, or with --once until every text is sent. The exit status is 0.
int RunFacade(const Options& options, const sigset_t& stopSignals);

}  // namespace kqxim
