/*
 * Forwards a request's single report to one of two optional blocks, then deletes the listener, so
 * its owner must not touch the pointer after either call.
 */
#include "im/kit/services/VXVoipListener.h"

VXVoipListener::VXVoipListener(DataReceiver dataRecevier, ErrorReceiver errRecevier)
    : dataRecevier_(std::move(dataRecevier)), errRecevier_(std::move(errRecevier)) {}

int VXVoipListener::OnData(const char* data, int length) {
    // Null data or a length of 0 or less gives an empty text, while length itself is passed on
    // unchanged.
    if (dataRecevier_)
        dataRecevier_(std::string(data ? data : "", data && length > 0 ? static_cast<size_t>(length) : 0),
                      length);
    // The request reports once: nothing will reach this listener again.
    delete this;
    return 1;
}

void VXVoipListener::OnError(int code, const char* message) {
    if (errRecevier_) errRecevier_(code, message ? message : "");
    delete this;
}
