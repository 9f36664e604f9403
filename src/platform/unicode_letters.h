// Which characters beyond ASCII are letters: what the strings listing counts as the text of a
// UTF-8 string.
#pragma once

namespace vorn {

// True for a letter of any script above U+007F and for the marks that join letters (accents,
// vowel signs); code points not yet assigned between letters count with them.
bool is_unicode_letter(char32_t code);

}  // namespace vorn
