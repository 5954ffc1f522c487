#pragma once

#include "im/engine/ExceptionListener.h"

// The engine's errors of the connection, turned into connection statuses and retries on the
// main thread. One instance, made when the first status delegate is set.
class VXConnectionStatusChangeListener : public Vexaro::ExceptionListener {
  public:
    void OnException(int code, const char* text) override;

  private:
    // On the main thread.
    static void handleCode(int code);
};
