#include "krv_lib/platform/process_end.h"

namespace krv {

void EndProcess() { throw ProcessEnding{}; }

}  // namespace krv
