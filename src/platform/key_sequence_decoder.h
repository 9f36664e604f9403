// Turns the bytes a terminal sends for keys into console-style key events.
//
// Understands the legacy xterm and Linux-console sequences, Alt as an ESC prefix,
// xterm's modifyOtherKeys, the kitty keyboard protocol and bracketed paste, and swallows
// the terminal's replies to our queries. UTF-8 text becomes CP866 characters; what CP866
// lacks comes as its Unicode code (KeyEvent::text). Unknown and broken sequences are
// dropped. The decoder never waits by
// itself: bytes that may start a longer sequence are held until more arrive or the
// caller reports a timeout (a lone Esc is told from an Alt prefix that way).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_backend.h"

namespace vorn {

struct KeyDecoderOptions {
  // The byte of the Backspace key (the tty's erase character); the other of 0x08/0x7F is
  // Ctrl-Backspace.
  std::uint8_t erase_byte = 0x7F;
  // The Linux console: CSI 25~ .. CSI 34~ are Shift-F1 .. Shift-F8 there.
  bool linux_console = false;
  // The kitty protocol is on: lock states come from the sequences instead of Num Lock
  // being assumed on.
  bool kitty = false;
};

class KeySequenceDecoder {
 public:
  explicit KeySequenceDecoder(KeyDecoderOptions options = {}) : options_(options) {}

  void set_kitty(bool on) { options_.kitty = on; }

  // Decodes `bytes` after what is held, appending the events to `out`.
  void feed(std::string_view bytes, std::vector<KeyEvent>& out);
  // No byte came for the Esc delay: what is held is complete as it stands.
  void timeout(std::vector<KeyEvent>& out);
  // True while bytes are held for the rest of a sequence.
  bool holding() const { return !held_.empty(); }
  // True between the start and the end marker of a bracketed paste.
  bool in_paste() const { return pasting_; }
  // Gives up a paste whose end marker never came.
  void end_paste() { pasting_ = skipping_paste_ = false; }
  // The rest of the paste under way, up to its end marker, gives no events.
  void skip_paste() { skipping_paste_ = pasting_; }

  // The flags of a kitty-protocol reply, once.
  std::optional<int> take_kitty_flags();
  // True once after the reply to the device-attributes query.
  bool take_device_attributes();

 private:
  std::size_t decode_one(std::string_view in, bool flushing, std::vector<KeyEvent>& out);
  std::size_t decode_escape(std::string_view in, bool flushing, std::uint32_t extra, std::vector<KeyEvent>& out);
  std::size_t decode_csi(std::string_view in, bool flushing, std::uint32_t extra, std::vector<KeyEvent>& out);
  // The codes of a CSI u key: its code, the shifted code and the US-layout base key.
  struct KeyCodes {
    std::uint32_t code = 0;
    std::uint32_t shifted = 0;
    std::uint32_t base = 0;
  };
  void decode_text_key(const KeyCodes& codes, std::uint32_t state, bool key_down, std::uint32_t text,
                       std::uint32_t extra, std::vector<KeyEvent>& out) const;
  std::size_t decode_ss3(std::string_view in, bool flushing, std::uint32_t extra, std::vector<KeyEvent>& out);
  std::size_t decode_unfinished(std::string_view in, bool flushing, std::uint32_t extra,
                                std::vector<KeyEvent>& out) const;
  std::size_t decode_string_sequence(std::string_view in, bool flushing);
  std::size_t decode_utf8(std::string_view in, bool flushing, std::uint32_t extra, std::vector<KeyEvent>& out) const;
  std::size_t decode_paste(std::string_view in, bool flushing, std::vector<KeyEvent>& out);
  std::size_t skip_paste_text(std::string_view in, bool flushing);
  void decode_byte(std::uint8_t byte, std::uint32_t extra, std::vector<KeyEvent>& out) const;
  std::uint32_t lock_state() const;

  KeyDecoderOptions options_;
  std::string held_;
  bool pasting_ = false;
  bool skipping_paste_ = false;
  std::optional<int> kitty_flags_;
  bool device_attributes_ = false;
};

}  // namespace vorn
