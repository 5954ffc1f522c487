#pragma once

// Entry points for messages and conversations.
namespace Vexaro {

}  // namespace Vexaro
