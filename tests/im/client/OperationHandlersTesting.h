#pragma once

#include <memory>
#include <string>

#include "im/client/VXIMClient.h"
#include "tests/im/client/FacadeServerFixture.h"

namespace clienttest {

// What one operation's handlers told: "ok", "ok <detail>" or "error <code>".
using Told = Reported<std::string>;

inline VXIMClient::OperationSuccess okInto(const std::shared_ptr<Told>& told) {
    return [told] { told->add("ok"); };
}
inline VXIMClient::ErrorHandler errorInto(const std::shared_ptr<Told>& told) {
    return [told](int code) { told->add("error " + std::to_string(code)); };
}

}  // namespace clienttest
