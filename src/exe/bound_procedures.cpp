/*
 * Resolves a function by library and function name and keeps each resolved pair in one cache that
 * lives for the whole run. bound_procedure checks the cache first, then gets the library through
 * module_of, which reuses a module already held by a cached entry for the same library.
 */
#include "exe/bound_procedures.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/shared_library.h"

namespace vorn {

namespace {

struct BoundProcedure {
  std::string library;
  std::string function;
  std::shared_ptr<SharedLibrary> module;
  void* address = nullptr;
};

// Filled only by bound_procedure and emptied only by release_bound_procedures. It never grows past
// bound_procedure_limit entries.
std::vector<BoundProcedure> cache;

bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::shared_ptr<SharedLibrary> module_of(std::string_view library) {
  for (const BoundProcedure& entry : cache) {
    if (same_name(entry.library, library) && entry.module) return entry.module;
  }
  // A library that fails to load is not cached, so a later call tries to load it again.
  return SharedLibrary::load(std::string(library).c_str());
}

}  // namespace

void* bound_procedure(std::string_view library, std::string_view function) {
  for (const BoundProcedure& entry : cache) {
    // A cached nullptr is returned as it is, so a function the library lacks is not searched for
    // twice.
    if (same_name(entry.library, library) && same_name(entry.function, function)) return entry.address;
  }
  if (cache.size() >= bound_procedure_limit) return nullptr;
  std::shared_ptr<SharedLibrary> module = module_of(library);
  if (!module) return nullptr;
  void* address = module->find(std::string(function).c_str());
  cache.push_back({std::string(library), std::string(function), std::move(module), address});
  return address;
}

void release_bound_procedures() { cache.clear(); }

}  // namespace vorn
