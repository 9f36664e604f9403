// A small model of a terminal for the tests of what the backend sends: it plays the bytes onto
// a grid of characters (cursor positioning, erase, UTF-8 text) and notes every byte that breaks
// a sequence: an escape inside a control sequence, a UTF-8 character cut short, a stray
// continuation byte, a sequence left unfinished at the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class TerminalReplay {
 public:
  TerminalReplay(int columns, int rows)
      : columns_(columns), rows_(rows), grid_(static_cast<std::size_t>(columns * rows), U' ') {}

  // Plays `bytes`; the problems found are in `broken()`.
  void play(std::string_view bytes) {
    for (const char byte : bytes) step(static_cast<unsigned char>(byte));
  }
  // The problems found, each with the offset of its byte; a sequence still open counts too.
  std::vector<std::string> broken() const {
    std::vector<std::string> all = broken_;
    if (state_ != State::text || utf8_left_ != 0) all.push_back("unfinished at the end");
    return all;
  }
  char32_t at(int row, int column) const { return grid_[static_cast<std::size_t>(row * columns_ + column)]; }
  std::u32string row_text(int row) const {
    return {grid_.begin() + row * columns_, grid_.begin() + (row + 1) * columns_};
  }
  // The row as UTF-8 text without its trailing blanks, the way the headless console gives it.
  std::string row_utf8(int row) const {
    std::string text;
    for (const char32_t c : row_text(row)) {
      if (c < 0x80) {
        text += static_cast<char>(c);
      } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

 private:
  enum class State { text, escape, csi, string, string_escape };

  void fail(std::string_view what) { broken_.push_back(std::string(what) + " at byte " + std::to_string(offset_)); }

  void step(unsigned char byte) {
    ++offset_;
    if (utf8_left_ != 0) {
      if ((byte & 0xC0) == 0x80) {
        code_ = (code_ << 6) | (byte & 0x3F);
        if (--utf8_left_ == 0) put(code_);
        return;
      }
      fail("UTF-8 character cut short");
      utf8_left_ = 0;
    }
    switch (state_) {
      case State::text: return text(byte);
      case State::escape: return escape(byte);
      case State::csi: return csi(byte);
      case State::string:
        if (byte == 0x07) state_ = State::text;
        else if (byte == 0x1B) state_ = State::string_escape;
        return;
      case State::string_escape:
        if (byte != '\\') fail("string sequence cut short");
        state_ = State::text;
        return;
    }
  }

  void text(unsigned char byte) {
    if (byte == 0x1B) {
      state_ = State::escape;
    } else if (byte >= 0xC0 && byte < 0xF8) {
      utf8_left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
      code_ = byte & (0x3F >> utf8_left_);
    } else if (byte >= 0x80) {
      fail("stray UTF-8 continuation byte");
    } else if (byte >= 0x20) {
      put(byte);
    }
  }

  void escape(unsigned char byte) {
    state_ = State::text;
    if (byte == '[') {
      state_ = State::csi;
      parameters_.clear();
    } else if (byte == ']') {
      state_ = State::string;
    } else if (byte < 0x20 || byte > 0x7E) {
      fail("escape sequence cut short");
    }
  }

  void csi(unsigned char byte) {
    if (byte >= 0x20 && byte <= 0x3F) {
      parameters_.push_back(static_cast<char>(byte));
      return;
    }
    state_ = State::text;
    if (byte < 0x40 || byte > 0x7E) return fail("control sequence cut short");
    if (byte == 'H') {
      const std::size_t separator = parameters_.find(';');
      row_ = number(parameters_.substr(0, separator)) - 1;
      column_ = separator == std::string::npos ? 0 : number(parameters_.substr(separator + 1)) - 1;
    } else if (byte == 'J' && parameters_ == "2") {
      grid_.assign(grid_.size(), U' ');
    }
  }

  static int number(std::string_view digits) {
    int value = 0;
    for (const char digit : digits) value = value * 10 + (digit - '0');
    return value == 0 ? 1 : value;
  }

  void put(char32_t character) {
    if (row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_) {
      grid_[static_cast<std::size_t>(row_ * columns_ + column_)] = character;
    }
    ++column_;
  }

  int columns_;
  int rows_;
  std::u32string grid_;
  int row_ = 0;
  int column_ = 0;
  State state_ = State::text;
  std::string parameters_;
  int utf8_left_ = 0;
  char32_t code_ = 0;
  std::size_t offset_ = 0;
  std::vector<std::string> broken_;
};

}  // namespace vorn
