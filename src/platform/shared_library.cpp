/*
 * Loads libraries with dlopen, looks up symbols with dlsym, and closes each library with dlclose
 * on destruction.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace vorn {

std::shared_ptr<SharedLibrary> SharedLibrary::load(const char* name) {
  // RTLD_NOW resolves every symbol at load, so unresolved ones fail here.
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  return std::shared_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() { dlclose(handle_); }

void* SharedLibrary::find(const char* name) const { return dlsym(handle_, name); }

}  // namespace vorn
