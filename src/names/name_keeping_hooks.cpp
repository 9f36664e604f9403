/*
 * The one set of hooks, each null until the shell installs it.
 */
#include "names/name_keeping_hooks.h"

namespace vorn {

NameKeepingHooks name_keeping_hooks;

}  // namespace vorn
