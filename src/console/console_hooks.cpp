#include "console/console_hooks.h"

namespace vorn {

ConsoleHooks console_hooks;

}  // namespace vorn
