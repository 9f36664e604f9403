/*
 * Shows the mounted file systems as a lettered bar and lets the user move along it with the
 * arrows, Home, End or a letter. Choosing one changes the working directory to its mount point.
 * drive_letter_of maps a directory back to the letter of the mount that holds it, so the caller
 * can preselect that letter. Letters are positions in the drive_mounts list, so both functions
 * rely on that list having the same order from one call to the next.
 */
#include "browser/drive_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/error_beep.h"
#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/directories.h"
#include "records/settings.h"
#include "ui/keybar.h"
#include "ui/windows.h"

namespace vorn {
namespace {

// The bar widens past this minimum only when the letters need more room, 2 × count + 1 cells.
constexpr int narrowest_menu = 64;

// Index 0 is 'A'.
char letter_of(std::size_t index) { return static_cast<char>('A' + index); }

// The device under the bar: a kernel name without its "/dev/" directory, and the mount point.
std::string device_text(const Mount& mount) {
  const std::string_view device = mount.device;
  return std::string(device.starts_with("/dev/") ? device.substr(5) : device) + "  " + mount.directory;
}

void draw(const std::vector<Mount>& mounts, std::size_t selected, int width) {
  const WindowPlace window = newest_window();
  const int row = window.top + 2;
  const int column = center_column(width);
  const std::uint8_t colour = palette_colour(palette_index::list_item);
  std::string bar = " ";
  // A leading blank, then each letter followed by a blank, so letter i sits at cell 2i + 1.
  for (std::size_t i = 0; i < mounts.size(); ++i) bar += std::string(1, letter_of(i)) + " ";
  put_text_field(row, column, bar, width, ' ', colour);
  // The selected letter stands out with a blank on each side.
  set_attr(row, column + static_cast<int>(2 * selected), 3, palette_colour(palette_index::list_selected));
  put_system_text_field(row + 1, column, device_text(mounts[selected]), width, ' ', colour);
}

// The mounts read between a push and a pop of the working directory, so that nothing done to
// learn the drives can leave the program elsewhere; a full stack beeps and the list is still read.
std::vector<Mount> mounts_keeping_directory() {
  const bool pushed = push_working_directory();
  if (!pushed) error_beep();
  // Read whether or not the push succeeded.
  std::vector<Mount> mounts = drive_mounts();
  if (pushed) pop_working_directory();
  return mounts;
}

}  // namespace

char drive_letter_of(std::string_view directory) {
  const std::vector<Mount> mounts = drive_mounts();
  std::size_t best = mounts.size();
  std::size_t best_length = 0;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    std::string_view point = mounts[i].directory;
    // A trailing slash is dropped except on "/" itself.
    if (point.size() > 1 && point.ends_with('/')) point.remove_suffix(1);
    // The check that the next character is '/' keeps "/mnt/a" from holding "/mnt/ab". "/" holds
    // every directory.
    const bool holds = directory == point || point == "/" ||
                       (directory.starts_with(point) && directory.size() > point.size() && directory[point.size()] == '/');
    // The longest mount point wins: for "/home/u", "/home" (5) beats "/" (1). On equal lengths the
    // earlier mount is kept.
    if (holds && (best == mounts.size() || point.size() > best_length)) {
      best = i;
      best_length = point.size();
    }
  }
  // 0 when no mount holds the directory; drive_menu then starts at the first letter, because 0 is
  // below 'A'.
  return best == mounts.size() ? 0 : letter_of(best);
}

int drive_menu(char current) {
  const std::vector<Mount> mounts = mounts_keeping_directory();
  if (mounts.empty()) {
    error_beep();
    return drive_menu_escaped;
  }
  const int width = std::max(narrowest_menu, static_cast<int>(2 * mounts.size() + 1));
  std::size_t selected = 0;
  // A letter outside the list leaves the selection on the first mount.
  if (current >= 'A' && static_cast<std::size_t>(current - 'A') < mounts.size()) selected = static_cast<std::size_t>(current - 'A');
  open_window(2, width, {}, {}, {}, 'C', palette_colour(palette_index::list_frame), 0);
  int result = drive_menu_escaped;
  for (bool running = true; running;) {
    draw(mounts, selected, width);
    const std::uint16_t code = read_key(&blank_bar);
    // OR-ing 0x20 folds capitals to lower case, so 'C' and 'c' both give 2. Other bytes land
    // outside 0 to count − 1.
    const int letter = code < 0x100 ? (code | 0x20) - 'a' : -1;
    if (code == key::left && selected > 0) {
      --selected;
    } else if (code == key::right && selected + 1 < mounts.size()) {
      ++selected;
    } else if (code == key::home) {
      selected = 0;
    } else if (code == key::end) {
      selected = mounts.size() - 1;
    } else if (code == key::enter || (letter >= 0 && static_cast<std::size_t>(letter) < mounts.size())) {
      // Enter takes the highlighted mount; a letter selects its mount and enters it at once.
      if (code != key::enter) selected = static_cast<std::size_t>(letter);
      // change_directory's result: 0 on success, else the error number, which drive_menu returns
      // as is.
      result = change_directory(mounts[selected].directory);
      running = false;
    } else if (code == key::esc) {
      running = false;
    } else if (code != key::left && code != key::right) {
      error_beep();
    }
  }
  // Pairs with the open_window above; every way out of the loop passes here.
  close_window();
  return result;
}

}  // namespace vorn
