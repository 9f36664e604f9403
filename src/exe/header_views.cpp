/*
 * Implements the header views. There is an MZ view for each MZ chain element, and a PE view that
 * opens import, export and section lists; the ELF view is called from here. Each view fills a text
 * window, reads keys, and returns either a file offset or one of the negative codes below.
 * open_header_view loops until it gets a result it can act on. It flips header_kind on
 * switch_view, and otherwise puts a non-negative result into the cursor, clamped to the file size.
 * Showing the PE view sets pe_header_seen, and update_effective_kind then applies the image kind
 * at every offset.
 */
#include "exe/header_views.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "exe/elf_header_view.h"
#include "exe/executable_state.h"
#include "exe/header_labels.h"
#include "exe/pe_directory_tables.h"
#include "exe/section_table.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "records/file_ring.h"
#include "ui/format_text.h"
#include "ui/help_viewer.h"
#include "ui/keybar.h"
#include "ui/keybar_labels.h"
#include "ui/messages.h"
#include "ui/text_window.h"
#include "ui/windows.h"

namespace vorn {

namespace {

// Results of a view besides a file offset.
constexpr std::int64_t leave_view = -1;
// These codes never reach the cursor. The view loops use up stay_in_view and other_element,
// open_header_view uses up switch_view, and any other negative result leaves without moving.
constexpr std::int64_t stay_in_view = -2;
constexpr std::int64_t switch_view = -3;
constexpr std::int64_t other_element = -4;

// Offsets from the MZ view are masked to 20 bits. Example: 0x1000F0 becomes 0x000F0.
constexpr std::uint64_t real_mode_limit = 0xFFFFF;
constexpr int mz_box_lines = 15;
constexpr int mz_box_width = 40;
constexpr int pe_box_lines = 14;
constexpr int pe_box_width = 66;

// header_label texts are NUL-terminated, so data() can feed a printf-style %s.
const char* label(std::size_t index) { return header_label(index).data(); }

Keybar mz_bar(bool overlay, bool new_exe, bool predecessor, bool successor) {
  Keybar bar{};
  constexpr BarVariant plain = BarVariant::plain;
  set_key(bar, plain, 0, label_number("Help"), true);
  set_key(bar, plain, 1, label_number("GoOvr"), overlay);
  set_key(bar, plain, 3, label_number("Image"), true);
  set_key(bar, plain, 4, label_number("Entry"), true);
  set_key(bar, plain, 5, label_number("NewExe"), new_exe);
  set_key(bar, plain, 7, label_number("NewHdr"), executable.image.kind != FormatKind::mz);
  set_key(bar, plain, 9, label_number("GoHdr"), true);
  set_key(bar, plain, 10, label_number("Prev"), predecessor);
  set_key(bar, plain, 11, label_number("Next"), successor);
  return bar;
}

void collect_mz_lines(const MzHeader& h, std::span<const std::uint8_t> bytes, std::uint64_t base) {
  text_window_start(mz_box_lines, mz_box_width);
  // Fields 1 to 7 are the header's first seven little-endian words, taken straight from the bytes
  // and not from the parsed header.
  for (std::size_t field = 0; field < 7; ++field) {
    const auto word = static_cast<unsigned>(bytes[2 * field] | bytes[2 * field + 1] << 8);
    text_window_add("%-30.30s      %.4X", label(field + 1), word);
  }
  text_window_add("%-30.30s %.4X:%.4X", label(8), h.ss, h.sp);
  text_window_add("%-30.30s      %.4X", label(9), h.checksum);
  text_window_add("%-30.30s %.4X:%.4X", label(10), h.cs, h.ip);
  text_window_add("%-30.30s      %.4X", label(12), h.relocation_table);
  text_window_add("%-30.30s      %.4X", label(13), h.overlay_number);
  // The overlay length is what follows this image. Example: in a 0x3000-byte file, an image of
  // 0x2000 bytes at base 0x400 leaves 0xC00.
  const auto overlay_length = static_cast<std::uint32_t>(file_context.file_size - mz_image_size(h) - base);
  text_window_add("%-30.30s  %.8X", label(14), overlay_length);
  if (const std::uint32_t new_exe = mz_new_exe_offset(h); new_exe != 0) {
    text_window_add("%-30.30s  %.8X", label(15), new_exe);
  }
  text_window_add("%-30.30s  %.8X", label(16), mz_entry_offset(h));
}

// The MZ view of one chain element (or of the file's first 64 bytes without a chain).
std::int64_t show_mz_element(int& element) {
  const auto& chain = executable.image.chain.elements();
  // A negative element shows the header at offset 0.
  const std::uint64_t base = element >= 0 ? chain[static_cast<std::size_t>(element)].start : 0;
  std::array<std::uint8_t, mz_header_size> bytes{};
  if (read_at(base, bytes.data(), static_cast<std::uint32_t>(bytes.size())) < 0) return leave_view;
  const MzHeader h = read_mz_header(bytes);
  const std::uint32_t new_exe = mz_new_exe_offset(h);
  // Prev and Next are enabled only when a neighbouring chain element exists.
  const Keybar bar = mz_bar(file_context.file_size != mz_image_size(h), new_exe != 0, element > 0,
                            element >= 0 && static_cast<std::size_t>(element) + 1 < chain.size());
  collect_mz_lines(h, bytes, base);
  const std::string title = format_text(" at %.8X ", static_cast<unsigned>(base));
  text_window_show(title, {}, 0);
  for (;;) {
    switch (read_key(&bar)) {
      case key::f1: show_help("HeaderMZ"); break;
      case key::f2: return static_cast<std::int64_t>(base + mz_image_size(h));
      // F4 goes to the load module past the header paragraphs, 16 bytes each. Example: 0x20
      // paragraphs at base 0 gives offset 0x200.
      case key::f4: return static_cast<std::int64_t>(base + 16 * std::uint64_t{h.header_paragraphs});
      case key::f5: return static_cast<std::int64_t>(base + mz_entry_offset(h));
      case key::f6: return static_cast<std::int64_t>(base + new_exe);
      case key::f8: return switch_view;
      case key::f10: return static_cast<std::int64_t>(base);
      // F11 and F12 change the element through the reference. The loop in mz_header_view then
      // closes this box and shows the neighbour.
      case key::f11: --element; return other_element;
      case key::f12: ++element; return other_element;
      case key::esc: return leave_view;
      default: error_beep(); break;
    }
  }
}

std::int64_t mz_header_view() {
  // The chain is searched with the cursor's low 32 bits, and the element found is the one shown
  // first.
  int element = executable.image.chain.find(current_file().cursor_offset & 0xFFFFFFFF);
  for (;;) {
    const std::int64_t result = show_mz_element(element);
    close_window();
    if (result != other_element) return result;
  }
}

Keybar pe_bar(bool entry, bool overlay) {
  Keybar bar{};
  constexpr BarVariant plain = BarVariant::plain;
  set_key(bar, plain, 0, label_number("Help"), true);
  set_key(bar, plain, 1, label_number("Import"), !executable.image.imports.empty());
  set_key(bar, plain, 2, label_number("Export"), !executable.image.exports.functions.empty());
  set_key(bar, plain, 3, label_number("GoHdr"), true);
  set_key(bar, plain, 4, label_number("Entry"), entry);
  set_key(bar, plain, 5, label_number("ObjTbl"), true);
  set_key(bar, plain, 7, label_number("OldHdr"), executable.image.new_header_offset != 0);
  set_key(bar, BarVariant::alt, 1, label_number("GoOvr"), overlay);
  return bar;
}

// The image base (16 digits in PE32+, whose base has 64 bits), the image's size and its format.
void add_image_lines(const PeHeader& h) {
  const std::string base = pe_address_text(h, h.image_base);
  text_window_add("%-16.16s%16s \263 %-23.23s%.8X", "Image base", base.c_str(), "Size of image", h.size_of_image);
  text_window_add("%-27.27s%5s \263 %-23.23s%8u", "Format", h.is_pe32_plus() ? "PE32+" : "PE32", "Number of dirs",
                  h.number_of_rva_and_sizes);
}

// The sixteen data directories in two columns: name, RVA and size.
void add_directory_lines(const PeHeader& h) {
  // Directory i sits beside directory i + half. With sixteen directories, 0 pairs with 8 and 7
  // with 15.
  constexpr std::size_t half = data_directory_count / 2;
  text_window_add("%-15.15s%8s %8s \263 %-14.14s%8s %8s", "Directory", "RVA", "Size", "Directory", "RVA", "Size");
  for (std::size_t i = 0; i < half; ++i) {
    const DataDirectory& left = h.directories[i];
    const DataDirectory& right = h.directories[i + half];
    text_window_add("%-15.15s%.8X %.8X \263 %-14.14s%.8X %.8X", data_directory_name(i).data(), left.rva, left.size,
                    data_directory_name(i + half).data(), right.rva, right.size);
  }
}

// The lists the PE view opens, each shown once the view's box is closed (the box is as tall as
// a list): a place to go to, -1 or -2 after Esc.
std::int64_t pe_sections_list() { return run_section_table(executable.image.pe->sections().size()); }
using PeList = std::int64_t (*)();

// One showing of the box: a result, or stay_in_view with the list the user asked for.
std::int64_t show_pe_header(const PeImage& pe, PeList& list) {
  const Overlay overlay = pe.overlay();
  const std::uint64_t entry = executable.image.entry_point_offset();
  // Entry is disabled when the entry point maps to no offset, and GoOvr when the overlay starts at
  // 0.
  const Keybar bar = pe_bar(entry != no_address, overlay.start != 0);
  const PeHeader& h = pe.header();
  const std::string machine(machine_name(h.machine));
  text_window_start(pe_box_lines, pe_box_width);
  text_window_add("%-27.27s%5u \263 %-14.14s%17.17s", label(90), unsigned{h.number_of_sections}, label(89), machine.c_str());
  text_window_add("%-24.24s%.8X \263 %-23.23s%.8X", label(16), h.address_of_entry_point, label(98), h.size_of_code);
  add_image_lines(h);
  add_directory_lines(h);
  text_window_show({}, {}, 0);
  for (;;) {
    switch (read_key(&bar)) {
      case key::f1: show_help("HeaderPE"); break;
      // The list is not run here. It is handed back, and pe_header_view runs it after this box is
      // closed.
      case key::f2: list = run_import_table; return stay_in_view;
      case key::f3: list = run_export_table; return stay_in_view;
      case key::f4: return pe.new_header_offset();
      case key::f5: return static_cast<std::int64_t>(entry);
      case key::f6: list = pe_sections_list; return stay_in_view;
      case key::f8: return switch_view;
      case key::alt_f2: return static_cast<std::int64_t>(overlay.start);
      case key::esc: return leave_view;
      default: error_beep(); break;
    }
  }
}

std::int64_t pe_header_view() {
  // This is set before the box is shown, so the image kind applies everywhere from now on, even if
  // the user leaves at once.
  executable.pe_header_seen = true;
  std::int64_t result = stay_in_view;
  while (result == stay_in_view) {
    PeList list = nullptr;
    result = show_pe_header(*executable.image.pe, list);
    close_window();
    if (list != nullptr) {
      result = list();
      // leave_view from a list turns into stay_in_view, so Esc in a list reopens the PE box and
      // does not leave the view.
      if (result == leave_view) result = stay_in_view;
    }
  }
  load_window(current_file().top_offset);
  return result;
}

// The view of the image's own header: the PE or the ELF header.
std::int64_t image_header_view() { return executable.image.elf ? elf_header_view() : pe_header_view(); }

}  // namespace

bool open_header_view() {
  for (;;) {
    // The MZ view is used when header_kind is MZ or the image has no addresses, so a plain MZ file
    // always gets it.
    const bool mz_view = executable.header_kind == FormatKind::mz || !executable.image.has_addresses();
    const std::int64_t result = mz_view ? mz_header_view() : image_header_view();
    if (result == switch_view) {
      // switch_view toggles between MZ and the detected kind. For a file detected as MZ, the
      // toggle stays on MZ and the MZ view is shown again.
      executable.header_kind = mz_view ? executable.image.kind : FormatKind::mz;
      continue;
    }
    if (result < 0) return false;
    // MZ results are masked to 20 bits, and then every result is clamped to the file size.
    const std::uint64_t offset = mz_view ? static_cast<std::uint64_t>(result) & real_mode_limit : static_cast<std::uint64_t>(result);
    current_file().cursor_offset = std::min(offset, file_context.file_size);
    return true;
  }
}

}  // namespace vorn
