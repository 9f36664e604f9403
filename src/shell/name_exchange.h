// Kept names and comments as tab-separated text, to share, review and keep under version
// control. One line an entry: kind ("name" or "comment"), scope ("global" for a file offset,
// "local" for an image address), the offset or address in hexadecimal, and the text in UTF-8,
// where "\t", "\n", "\r" and "\\" stand for a tab, a line feed, a carriage return and a
// backslash, so that any text stays on its line.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "state/state_database.h"

namespace vorn {

// One line of the text for a kept entry, without its line feed.
std::string exchange_line(const KeptName& entry);
// The entry a line gives, or the reason it cannot be read.
struct ExchangeLine {
  std::optional<KeptName> entry;
  std::string problem;
};
ExchangeLine read_exchange_line(const std::string& line);

// --export-names FILE: the names and comments kept for FILE's content, to `out`. Returns the
// exit status: 0, or 1 with the reason on `errors`.
int export_names(const std::string& file, std::ostream& out, std::ostream& errors);
// --import-names FILE: every entry read from `in` is added for FILE's content in one
// transaction. A line that cannot be read, or that clashes with a kept entry (another text at
// the same place), is told on `errors` by its number, and then nothing is added. Returns the
// exit status: 0 when everything was added, 1 when nothing was.
int import_names(const std::string& file, std::istream& in, std::ostream& errors);

// The exchange the command line asks for (`vorn --export-names FILE`, `vorn --import-names
// FILE`), run on the standard streams: its exit status; none for any other command line.
std::optional<int> run_name_exchange(const std::vector<std::string>& arguments);

}  // namespace vorn
