/*
 * Binds libpq at run time: opens the shared library with dlopen and fills a table of function
 * pointers by name, with any failure reported as text in the table. pq() keeps one such table for
 * the process.
 */
#include "platform/qcore/pg/pq_library.h"

#include <dlfcn.h>

namespace qcore {

PqLibrary pqLoad(const char* library) {
  PqLibrary lib;
  // Never unloaded: its functions stay callable until the program ends.
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    lib.error = std::string("the PostgreSQL client library ") + library +
                " cannot be loaded, and a server catalog needs it (install libpq): " + (why ? why : "not found");
    return lib;
  }
// The empty check keeps the first missing name in the error, while the names after it are still
// looked up.
#define QCORE_PQ_RESOLVE(name)                                                                                  \
  lib.name = reinterpret_cast<decltype(lib.name)>(dlsym(handle, #name));                                       \
  if (!lib.name && lib.error.empty())                                                                          \
    lib.error = std::string("the PostgreSQL client library ") + library + " is too old for a server catalog: it has no " #name;
  QCORE_PQ_FUNCTIONS(QCORE_PQ_RESOLVE)
#undef QCORE_PQ_RESOLVE
  return lib;
}

const PqLibrary& pq() {
  // Initialised once even when threads race here; a failed load is kept too, so later calls see
  // the same error.
  static const PqLibrary lib = pqLoad(kPqLibraryName);
  return lib;
}

}  // namespace qcore
