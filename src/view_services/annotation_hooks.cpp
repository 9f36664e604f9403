/*
 * Defines the one shared table of annotation lookups, empty until installed.
 */
#include "view_services/annotation_hooks.h"

namespace vorn {

AnnotationHooks annotation_hooks;

}  // namespace vorn
