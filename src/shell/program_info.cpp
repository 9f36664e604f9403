/*
 * Builds the text printed in place of a run when the first argument is --help or --version: either
 * the fixed usage text, or the program name followed by the version from the build's version
 * header. Each text ends with a line feed. Only argv[1] is looked at, so a --help placed after
 * other arguments is left to the normal command line.
 */
#include "shell/program_info.h"

#include <string_view>

#include "vorn_version.h"

namespace vorn {

namespace {

// The text ends with a line feed, like the version line. run_program drops the last character of
// whichever text it gets, so every text returned here must keep that final line feed.
constexpr std::string_view help_text =
    "Usage: vorn [--no-state] [/s] FILE|MASK ...\n"
    "       vorn --export-names FILE > NAMES.tsv\n"
    "       vorn --import-names FILE < NAMES.tsv\n"
    "       vorn --help | --version\n"
    "\n"
    "A full-screen viewer of files of any kind: Text, Hex and Decode (x86 code).\n"
    "\n"
    "Options:\n"
    "  /s          the masks after it also name the files of the subfolders\n"
    "  --no-state  keep nothing across runs (also VORN_STATE=off)\n"
    "  --export-names FILE  the names and comments kept for FILE as tab-separated text\n"
    "  --import-names FILE  add them from that text (nothing when a line clashes)\n"
    "  --help      print this text and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Masks take * and ? ('*.exe', 'dir/?.bin'); the first file named opens first.\n"
    "\n"
    "Keys:\n"
    "  Enter, F4          next view (Text, Hex, Decode), the view menu\n"
    "  F5                 go to an offset or an address (.401000)\n"
    "  F7, Shift-F7       search, search on; Ctrl-F3 replace\n"
    "  Backspace          back to where the last jump came from\n"
    "  + -  Alt-1..Alt-8  bookmarks: store, go to\n"
    "  F8                 header of an executable (Hex, Decode); text table (Text)\n"
    "  Alt-F6             strings listing\n"
    "  Alt-=              calculator\n"
    "  F9, Ctrl-Backspace file browser, file history\n"
    "  F1                 help for the current view\n"
    "  Esc, F10           quit\n"
    "\n"
    "See vorn(1) for every key.\n";

std::string version_line() { return "vorn " + std::string(program_version) + "\n"; }

}  // namespace

std::optional<std::string> informational_text(int argc, char** argv) {
  // With no arguments past the program name, argv[1] is never read and the program goes on to run.
  if (argc < 2) return std::nullopt;
  const std::string_view first = argv[1];
  // Whole-string comparison: '--help=x', '-h' or '--HELP' do not match and fall through to a
  // normal run.
  if (first == "--help") return std::string(help_text);
  if (first == "--version") return version_line();
  return std::nullopt;
}

}  // namespace vorn
