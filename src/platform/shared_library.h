// Libraries loaded at run time and the functions found in them by name (dlopen, dlsym).
#pragma once

#include <memory>

namespace vorn {

// A loaded library, released when the last owner lets go of it.
class SharedLibrary {
 public:
  // Loads `name` (as dlopen finds it); nullptr when it cannot be loaded.
  static std::shared_ptr<SharedLibrary> load(const char* name);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of the function named `name`, or nullptr.
  void* find(const char* name) const;

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace vorn
