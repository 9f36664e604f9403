// The ring of buffers in which all layers format short texts.
#pragma once

namespace vorn {

// Formats into the next of 16 rotating 350-byte buffers: the text stays valid for 16 calls.
const char* format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vorn
