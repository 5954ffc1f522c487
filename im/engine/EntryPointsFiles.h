#pragma once

// Entry points for media upload and download.
namespace Vexaro {

}  // namespace Vexaro
