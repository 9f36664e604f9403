// The function-key bars of the three views: their start values, and the changes that the
// commands make to them while the program runs.
#pragma once

#include "ui/keybar.h"

namespace vorn {

extern const Keybar hex_bar_start;
extern const Keybar decode_bar_start;
extern const Keybar text_bar_start;

// The bars the views show; program data, changed at run time.
extern Keybar hex_bar;
extern Keybar decode_bar;
extern Keybar text_bar;

// Puts the three bars back to their start values, the search keys exchanged when the
// search-key setting asks for it.
void reset_view_bars();

// FilArg, PrvFil and NxtFil (Ctrl-F9, Ctrl-F11, Ctrl-F12) appear when several files were named.
void set_several_files_named(bool several);
// Alt-F1 of the Hex and Decode bars reads Global while image addresses are shown, else Local.
void set_address_label(bool image_addresses);
// F2 of the Text bar reads Unwrap while lines are wrapped, else Wrap.
void set_wrap_label(bool wrapped);
// Ctrl-F6 of the Text bar reads TabOff while tabs are expanded, else TabOn.
void set_tab_label(bool tabs_expanded);
// Leave (Alt-F10) of the Decode bar is available only while more than one file is open.
void set_decode_leave_available(bool several_open);
// Alt-F1 and Alt-F12 of the Decode bar are available only for PE images.
void set_decode_pe_keys(bool pe_image);

}  // namespace vorn
