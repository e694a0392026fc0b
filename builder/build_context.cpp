#include "builder/build_context.h"

namespace builder {

BuildContext context;

void reset_context() { context = BuildContext{}; }

} // namespace builder
