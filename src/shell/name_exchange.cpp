/*
 * Converts the names and comments kept for a file's content to and from text lines of four
 * tab-separated columns: kind, scope, hexadecimal offset and escaped text. run_name_exchange reads
 * the command line and runs one direction. export_names writes every kept entry for the file's
 * fingerprint. import_names parses every line first and asks the database only when all of them
 * parse. Texts are held as CP866 bytes and exchanged as UTF-8.
 */
#include "shell/name_exchange.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <span>
#include <utility>
#include <cstdio>
#include <iostream>
#include <string_view>

#include "platform/cp866_unicode.h"
#include "platform/unicode_text.h"
#include "state/file_fingerprint.h"

namespace vorn {
namespace {

constexpr std::string_view kind_words[] = {"name", "comment"};
constexpr std::string_view scope_words[] = {"global", "local"};

// The escapes of the text column: the byte and the letter after the backslash.
constexpr std::pair<char, char> escapes[] = {{'\t', 't'}, {'\n', 'n'}, {'\r', 'r'}, {'\\', '\\'}};

// Returns the word's position in the list, which is the number kept for that kind or scope;
// "local" gives 1.
std::optional<std::uint8_t> word_index(std::string_view word, std::span<const std::string_view> words) {
  for (std::size_t index = 0; index < words.size(); ++index) {
    if (words[index] == word) return static_cast<std::uint8_t>(index);
  }
  return std::nullopt;
}

// The texts are kept in the screen's CP866 bytes and exchanged as UTF-8.
std::string escaped_utf8(std::string_view text) {
  std::string out;
  for (const char byte : text) {
    bool escaped = false;
    // The plain bytes of the table differ, so a byte matches at most one escape. A tab in a text
    // becomes \t and so cannot split a column.
    for (const auto& [plain, letter] : escapes) {
      if (byte != plain) continue;
      out += '\\';
      out += letter;
      escaped = true;
    }
    // Any other byte is mapped to its Unicode code point and written as UTF-8.
    if (!escaped) append_utf8(out, cp866_to_unicode(static_cast<std::uint8_t>(byte)));
  }
  return out;
}

// The CP866 text of an escaped UTF-8 column; none, with the reason, when it cannot be.
std::optional<std::string> unescaped_cp866(std::string_view text, std::string& problem) {
  std::string out;
  while (!text.empty()) {
    if (text.front() == '\\') {
      // A backslash at the very end gets '\0', which matches no escape letter, so it is reported
      // as an unknown escape.
      const char letter = text.size() > 1 ? text[1] : '\0';
      const auto escape = std::find_if(std::begin(escapes), std::end(escapes),
                                       [&](const auto& pair) { return pair.second == letter; });
      if (escape == std::end(escapes)) {
        problem = "an unknown escape after a backslash";
        return std::nullopt;
      }
      out += escape->first;
      text.remove_prefix(2);
      continue;
    }
    const Utf8Char character = read_utf8(text);
    // A negative code marks bytes that are not valid UTF-8. A negative byte marks a character with
    // no CP866 byte.
    const int byte = character.code < 0 ? -1 : unicode_to_cp866(static_cast<char32_t>(character.code));
    if (byte < 0) {
      problem = "a character the viewer cannot show (not UTF-8, or not in CP866)";
      return std::nullopt;
    }
    out += static_cast<char>(byte);
    // At least one byte is always consumed, so the loop always advances.
    text.remove_prefix(std::max<std::size_t>(character.length, 1));
  }
  return out;
}

std::vector<std::string_view> columns_of(std::string_view line) {
  std::vector<std::string_view> columns;
  // A trailing tab leaves an empty last column, so "a\tb\t" gives three columns: a, b and an empty
  // one.
  for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t')) {
    columns.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  columns.push_back(line);
  return columns;
}

std::optional<std::uint64_t> hexadecimal(std::string_view digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // Rejects an empty column, an overflowing value, and any text left unread, such as the "x10" of
  // "0x10".
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The content key of `file`, or none with the reason told on `errors`.
std::optional<FileFingerprint> key_of(const std::string& file, std::ostream& errors) {
  std::string problem;
  std::optional<FileFingerprint> key = fingerprint_of_file(file, problem);
  if (!key) errors << "vorn: " << file << ": " << problem << '\n';
  return key;
}

// The user's database, or none with the reason told on `errors`.
StateDatabase* database_or_tell(std::ostream& errors) {
  StateDatabase* database = user_state();
  if (database == nullptr) {
    errors << "vorn: no names are kept (VORN_STATE=off, --no-state, or no HOME)\n";
    return nullptr;
  }
  if (!database->is_open()) {
    errors << "vorn: " << database->take_notice() << '\n';
    return nullptr;
  }
  return database;
}

std::string place_text(const KeptName& entry) {
  // Seventeen chars hold sixteen hex digits plus the terminator. The %08 format pads to eight
  // digits, so 0x1A0 becomes 000001A0.
  std::array<char, 17> digits{};
  std::snprintf(digits.data(), digits.size(), "%08llX", static_cast<unsigned long long>(entry.address));
  return std::string(scope_words[entry.scope]) + " " + digits.data();
}

}  // namespace

std::string exchange_line(const KeptName& entry) {
  std::string line(kind_words[entry.kind]);
  line += '\t';
  line += place_text(entry);
  // The kind and scope words have no spaces, so the first space is the one between scope and
  // offset. Replacing it gives the four columns, e.g. name, global, 000001A0, text.
  line[line.find(' ')] = '\t';
  line += '\t';
  line += escaped_utf8(entry.text);
  return line;
}

ExchangeLine read_exchange_line(const std::string& line) {
  const std::vector<std::string_view> columns = columns_of(line);
  // Tabs inside texts are escaped, so a valid line has exactly four columns.
  if (columns.size() != 4) return {std::nullopt, "not 4 columns separated by tabs"};
  const std::optional<std::uint8_t> kind = word_index(columns[0], kind_words);
  if (!kind) return {std::nullopt, "the kind is not \"name\" or \"comment\""};
  const std::optional<std::uint8_t> scope = word_index(columns[1], scope_words);
  if (!scope) return {std::nullopt, "the scope is not \"global\" or \"local\""};
  const std::optional<std::uint64_t> address = hexadecimal(columns[2]);
  if (!address) return {std::nullopt, "the offset is not a hexadecimal number"};
  std::string problem;
  std::optional<std::string> text = unescaped_cp866(columns[3], problem);
  if (!text) return {std::nullopt, problem};
  // An empty text is refused; it would not describe a name.
  if (text->empty()) return {std::nullopt, "the text is empty"};
  return {KeptName{*scope, *kind, *address, std::move(*text)}, {}};
}

int export_names(const std::string& file, std::ostream& out, std::ostream& errors) {
  const std::optional<FileFingerprint> key = key_of(file, errors);
  // The database is asked for only once the file's key is found; either failure returns 1.
  StateDatabase* database = key ? database_or_tell(errors) : nullptr;
  if (database == nullptr) return 1;
  const std::vector<KeptName> entries = database->names_of(*key);
  // The database is checked again after reading; when it is no longer open, its notice is told and
  // nothing is written.
  if (!database->is_open()) {
    errors << "vorn: " << database->take_notice() << '\n';
    return 1;
  }
  for (const KeptName& entry : entries) out << exchange_line(entry) << '\n';
  out.flush();
  // Returns 1 when writing or flushing left the stream failed.
  return out ? 0 : 1;
}

int import_names(const std::string& file, std::istream& in, std::ostream& errors) {
  const std::optional<FileFingerprint> key = key_of(file, errors);
  if (!key) return 1;
  std::vector<KeptName> entries;
  std::vector<int> line_numbers;
  bool readable = true;
  std::string line;
  // Blank lines are counted too, so every message names the line as it stands in the input.
  for (int number = 1; std::getline(in, line); ++number) {
    // A text saved with DOS line ends reads the same.
    if (line.ends_with('\r')) line.pop_back();
    if (line.empty()) continue;
    const ExchangeLine read = read_exchange_line(line);
    if (!read.entry) {
      errors << "vorn: line " << number << ": " << read.problem << '\n';
      readable = false;
      continue;
    }
    entries.push_back(*read.entry);
    line_numbers.push_back(number);
  }
  // One unreadable line stops the import before the database is asked for; every problem line has
  // already been reported.
  StateDatabase* database = readable ? database_or_tell(errors) : nullptr;
  if (database == nullptr) {
    errors << "vorn: nothing was imported\n";
    return 1;
  }
  // add_names returns indexes into entries; line_numbers runs in parallel, so each clash reports
  // its own line.
  const std::vector<std::size_t> clashes = database->add_names(*key, entries);
  for (const std::size_t index : clashes) {
    errors << "vorn: line " << line_numbers[index] << ": another text is kept at " << place_text(entries[index]) << '\n';
  }
  // Any clash, or a database that closed while adding, returns 1 with "nothing was imported".
  if (!clashes.empty() || !database->is_open()) {
    if (!database->is_open()) errors << "vorn: " << database->take_notice() << '\n';
    errors << "vorn: nothing was imported\n";
    return 1;
  }
  return 0;
}

// The exchange option may stand anywhere among the arguments, its FILE right after it; the
// only other argument it takes is --no-state, before or after them.
std::optional<int> run_name_exchange(const std::vector<std::string>& arguments) {
  const auto option = std::ranges::find_if(arguments, [](const std::string& argument) {
    return argument == "--export-names" || argument == "--import-names";
  });
  if (option == arguments.end()) return std::nullopt;
  // others holds every argument except the option and its file. For --no-state --export-names
  // a.bin, that is just --no-state.
  std::vector<std::string> others(arguments.begin(), option);
  if (option + 1 != arguments.end()) others.insert(others.end(), option + 2, arguments.end());
  const bool only_no_state = std::ranges::all_of(others, [](const std::string& other) { return other == "--no-state"; });
  // A missing file or any other extra argument prints the usage and returns exit status 2.
  if (option + 1 == arguments.end() || !only_no_state) {
    std::cerr << "Usage: vorn [--no-state] " << *option << " FILE\n";
    return 2;
  }
  // Here others can hold only --no-state, so any entry turns the state off.
  if (!others.empty()) turn_state_off();
  const std::string& file = option[1];
  return *option == "--export-names" ? export_names(file, std::cout, std::cerr) : import_names(file, std::cin, std::cerr);
}

}  // namespace vorn
