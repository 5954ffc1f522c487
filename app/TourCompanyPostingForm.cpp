// The tour's walk through the posting form; its steps come with the form.
#include "app/Tour.h"

namespace kqx::app {

void Tour::companyPostingFormSteps() {}

}  // namespace kqx::app
