#pragma once

#include <vector>

#include "im/client/VXMessageContent.h"

// The content classes the client registers at initialisation, in registration order.
const std::vector<VXMessageContentClass>& VXBuiltInMessageContentClasses();
