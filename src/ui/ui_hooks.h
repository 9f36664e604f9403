// Hands the console layer the widgets it calls while reading keys: the function-key bar, the
// availability of function keys, the information screen, the state field and list movement.
#pragma once

namespace vorn {

// Installs the console hooks of this layer; start-up calls it once the console is taken over.
void install_ui_hooks();

}  // namespace vorn
