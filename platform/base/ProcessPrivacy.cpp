#include "platform/base/ProcessPrivacy.h"

#include <sys/prctl.h>

namespace base {

void keepProcessPrivate() {
    // The kernel takes 0 from any process.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace base
