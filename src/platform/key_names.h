// Key names and key scripts: "F7", "Alt-F6", "Ctrl-PgDn", "Keypad-*", a character, "text"
// in quotes, +Alt / -Alt to press or release a modifier alone. They become the key events a
// console would report, for vorn-script and the tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/console_backend.h"

namespace vorn {

// One step of a key script: a key event, or a change of the console size ("Resize:COLSxROWS").
using KeyScriptStep = std::variant<KeyEvent, ConsoleSize>;

// The events of one key name (the key with its modifiers, then the release of those
// modifiers), with `held` modifiers (control-key state bits) added; nothing for an unknown name.
std::optional<std::vector<KeyEvent>> key_name_events(std::string_view name, std::uint32_t held = 0);

struct KeyScript {
  std::vector<KeyScriptStep> steps;
  std::string error;  // the first token that could not be read, when not empty
};

// Reads a whitespace-separated key script.
KeyScript parse_key_script(std::string_view script);

// "COLSxROWS" as a size; nothing when malformed.
std::optional<ConsoleSize> parse_console_size(std::string_view text);

}  // namespace vorn
