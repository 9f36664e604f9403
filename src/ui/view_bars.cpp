/*
 * Builds the function-key bars of the Hex, Decode and Text views at compile time and keeps a
 * working copy of each, which the setters change as the open files change. Keys are numbered 1 to
 * 12 here and stored at index number - 1. reset_view_bars restores the copies from the start bars,
 * so any label or availability set before it is lost.
 */
#include "ui/view_bars.h"

#include <initializer_list>

#include "records/settings.h"
#include "ui/keybar_labels.h"

namespace vorn {

namespace {

constexpr BarVariant plain = BarVariant::plain;
constexpr BarVariant ctrl = BarVariant::ctrl;
constexpr BarVariant alt = BarVariant::alt;
constexpr BarVariant shift = BarVariant::shift;

// One labelled, available key: the variant, the key number (1 for F1 .. 12 for F12), the label.
struct BarKey {
  BarVariant variant;
  int number;
  std::uint8_t label;
};

// Each listed key gets its label and becomes available.
constexpr void add_keys(Keybar& bar, std::initializer_list<BarKey> keys) {
  for (const BarKey& key : keys) set_key(bar, key.variant, key.number - 1, key.label, true);
}

// Clears the label and makes the key unavailable.
constexpr void remove_key(Keybar& bar, BarVariant variant, int number) {
  set_key(bar, variant, number - 1, 0, false);
}

constexpr Keybar make_hex_bar() {
  Keybar bar{};
  add_keys(bar, {{plain, 1, label_number("Help")},    {plain, 4, label_number("Mode")},
                 {plain, 5, label_number("Goto")},    {plain, 7, label_number("Search")},
                 {plain, 8, label_number("Header")},  {plain, 9, label_number("Files")},
                 {plain, 10, label_number("Quit")},   {plain, 12, label_number("Names")},
                 {ctrl, 3, label_number("Replac")},   {ctrl, 4, label_number("ReRead")},
                 {ctrl, 5, label_number("Base")},     {ctrl, 7, label_number("Other")},
                 {alt, 1, label_number("Global")},    {alt, 4, label_number("ReLoad")},
                 {alt, 6, label_number("String")},    {alt, 7, label_number("Direct")},
                 {alt, 8, label_number("Table")},     {alt, 10, label_number("Leave")},
                 {alt, 12, label_number("AddNam")},   {shift, 7, label_number("NextSr")},
                 {shift, 9, label_number("OffTbl")},  {shift, 10, label_number("GoCurs")},
                 {shift, 11, label_number("Jump")},   {shift, 12, label_number("AddNam")}});
  return bar;
}

constexpr Keybar make_decode_bar() {
  // The Decode bar starts as the Hex bar, adds Ctrl-F1 and Alt-F11, and clears Alt-F9, Shift-F1
  // and Shift-F11.
  Keybar bar = make_hex_bar();
  add_keys(bar, {{ctrl, 1, label_number("OpSize")}, {alt, 11, label_number("Naked")}});
  remove_key(bar, alt, 9);
  remove_key(bar, shift, 1);
  remove_key(bar, shift, 11);
  // One file open and no PE image yet: these wait for their conditions.
  set_key(bar, alt, 10 - 1, label_number("Leave"), false);
  set_key(bar, alt, 1 - 1, label_number("Global"), false);
  set_key(bar, alt, 12 - 1, label_number("AddNam"), false);
  return bar;
}

constexpr Keybar make_text_bar() {
  Keybar bar{};
  add_keys(bar, {{plain, 1, label_number("Help")},   {plain, 2, label_number("Wrap")},
                 {plain, 4, label_number("Mode")},   {plain, 5, label_number("Goto")},
                 {plain, 6, label_number("LnFeed")}, {plain, 7, label_number("Search")},
                 {plain, 8, label_number("Table")},  {plain, 9, label_number("Files")},
                 {plain, 10, label_number("Quit")},  {ctrl, 3, label_number("Replac")},
                 {ctrl, 4, label_number("ReRead")},  {ctrl, 6, label_number("TabOff")},
                 {ctrl, 7, label_number("Other")},   {alt, 4, label_number("ReLoad")},
                 {alt, 6, label_number("String")},   {alt, 7, label_number("Direct")},
                 {alt, 8, label_number("Table")},    {alt, 10, label_number("Leave")},
                 {shift, 7, label_number("NextSr")}});
  return bar;
}

// Keeps a key's availability and changes only its label.
void set_label(Keybar& bar, BarVariant variant, int number, std::uint8_t label) {
  bar[variant].labels[static_cast<std::size_t>(number - 1)] = label;
}

void exchange_search_labels(Keybar& bar) {
  // Only the labels of Ctrl-F7 ("Other") and Shift-F7 ("NextSr") change places; availability
  // stays.
  auto& ctrl_label = bar[ctrl].labels[7 - 1];
  auto& shift_label = bar[shift].labels[7 - 1];
  std::swap(ctrl_label, shift_label);
}

}  // namespace

// The start bars are never changed; reset_view_bars copies them back.
constexpr Keybar hex_bar_start = make_hex_bar();
constexpr Keybar decode_bar_start = make_decode_bar();
constexpr Keybar text_bar_start = make_text_bar();

Keybar hex_bar = hex_bar_start;
Keybar decode_bar = decode_bar_start;
Keybar text_bar = text_bar_start;

void reset_view_bars() {
  hex_bar = hex_bar_start;
  decode_bar = decode_bar_start;
  text_bar = text_bar_start;
  // The swap is applied to fresh copies, so calling reset twice does not swap the labels back.
  if (is_on(settings.search_keys)) {
    for (Keybar* bar : {&hex_bar, &decode_bar, &text_bar}) exchange_search_labels(*bar);
  }
}

void set_several_files_named(bool several) {
  for (Keybar* bar : {&hex_bar, &decode_bar, &text_bar}) {
    // On all three bars Ctrl-F9, Ctrl-F11 and Ctrl-F12 carry labels and are available only when
    // several files are named; otherwise they are blank and unavailable.
    set_key(*bar, ctrl, 9 - 1, several ? label_number("FilArg") : 0, several);
    set_key(*bar, ctrl, 11 - 1, several ? label_number("PrvFil") : 0, several);
    set_key(*bar, ctrl, 12 - 1, several ? label_number("NxtFil") : 0, several);
  }
}

void set_address_label(bool image_addresses) {
  const std::uint8_t label = image_addresses ? label_number("Global") : label_number("Local");
  // The Text bar has no Alt-F1 key, so only the Hex and Decode bars change.
  set_label(hex_bar, alt, 1, label);
  set_label(decode_bar, alt, 1, label);
}

void set_wrap_label(bool wrapped) {
  set_label(text_bar, plain, 2, wrapped ? label_number("Unwrap") : label_number("Wrap"));
}

void set_tab_label(bool tabs_expanded) {
  set_label(text_bar, ctrl, 6, tabs_expanded ? label_number("TabOff") : label_number("TabOn"));
}

void set_decode_leave_available(bool several_open) {
  // Availability only; the Leave label set when the bar was built stays.
  decode_bar[alt].available[10 - 1] = several_open ? 1 : 0;
}

void set_decode_pe_keys(bool pe_image) {
  // Alt-F1 and Alt-F12 follow the PE state on the Decode bar only; the Hex bar keeps them
  // available.
  decode_bar[alt].available[1 - 1] = pe_image ? 1 : 0;
  decode_bar[alt].available[12 - 1] = pe_image ? 1 : 0;
}

}  // namespace vorn
