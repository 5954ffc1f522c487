#pragma once

// Entry points for discussions, groups and chatrooms.
namespace Vexaro {

}  // namespace Vexaro
