// What the layers below ask of the executable formats, installed at start-up: image addresses
// for the offset texts and the go-to, the instruction width and annotations of the Decode
// view, and the fixup bytes of the Hex and Decode views.
#pragma once

namespace vorn {

void install_executable_formats();

}  // namespace vorn
