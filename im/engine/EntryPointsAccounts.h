#pragma once

// Entry points for users, blacklist, notification settings, public services and user data.
namespace Vexaro {

}  // namespace Vexaro
