// Device errors: the failures of a file call that the user may retry (write-protected or
// missing media, sharing and lock violations, a full disk ...), numbered 1..21 with a name.
#pragma once

#include <string_view>

namespace vorn {

enum class Transfer { none, reading, writing };

// The device error of the last guarded file call; 0 when it had none.
extern int device_error;

// The device error that an errno value stands for, 0 when it stands for none.
int device_error_of(int error, Transfer transfer);

// "Write protect", "Unknown unit" ...; "???" for 0 and anything out of range.
std::string_view device_error_name(int code);

}  // namespace vorn
