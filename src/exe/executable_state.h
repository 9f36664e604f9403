// The executable format of the open file: its detection at every open, the image model kept
// until the file is closed, and the three format kinds (detected, header view, effective at
// the cursor) that the views and commands ask about.
#pragma once

#include <cstdint>

#include "exe/executable_detection.h"

namespace vorn {

struct FileState;

struct ExecutableState {
  ExecutableImage image;
  FormatKind header_kind = FormatKind::mz;     // which header view F8 opens
  FormatKind effective_kind = FormatKind::mz;  // the kind that applies at the cursor
  bool pe_header_seen = false;                 // the PE header view was shown for this file
};

extern ExecutableState executable;

// Detects the format of the open file (messages as the detection-message setting allows) and
// prepares what depends on it; called at every open and reload.
void detect_open_file(FileState& state);
// Drops the image model and every kind (the file is being closed).
void release_executable();

// The kind at `offset`: the detected kind from the image data on, or everywhere once the PE
// header view was shown; MZ before (the DOS stub of a PE file is DOS code). With the automatic
// instruction width, an executable's width follows it (in an ELF image, its code segments').
void update_effective_kind(std::uint64_t offset);

// Offsets are shown and typed as image addresses: a PE or ELF image with the address display on.
bool va_display();

// The open file's symbols, read from it on the first call after each detection.
const FileSymbols& open_image_symbols();

// Reads `count` bytes of the open file at `offset` from the buffer window where it holds them,
// else from the file, leaving the window as it is; returns the count read.
std::uint32_t read_file_bytes(std::uint64_t offset, std::uint8_t* destination, std::uint32_t count);
// The little-endian doubleword at a file offset; false without four bytes there.
bool read_file_dword(std::uint64_t offset, std::uint32_t& value);
// The size of the image's address slots: 4 in PE32 and ELF32, 8 in PE32+ and ELF64; 0
// without an image.
std::uint32_t image_pointer_size();
// The address a slot of the image holds at a file offset: a doubleword in PE32 and ELF32, a
// quadword in PE32+ and ELF64; false without an image or without the slot's bytes there.
bool read_image_pointer(std::uint64_t offset, std::uint64_t& value);

}  // namespace vorn
