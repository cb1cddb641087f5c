#include "input/hdf5_library.h"

#include <dlfcn.h>

#include <string>

#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

namespace {

// Where the library comes from, for a sentence that asks for it.
std::string packageAdvice(const char* verb) {
  const std::string package = JKSPECIES_HDF5_PACKAGE;
  if (package.empty()) return std::string(verb) + " libhdf5 (" JKSPECIES_HDF5_SONAME ")";
  return std::string(verb) + " Debian's package " + package;
}

// The version of hdf5.h: "libhdf5 1.10.8".
std::string builtWith() {
  return "libhdf5 " + std::to_string(H5_VERS_MAJOR) + "." + std::to_string(H5_VERS_MINOR) + "." +
         std::to_string(H5_VERS_RELEASE);
}

[[noreturn]] void failLibrary(const std::string& sentence) {
  throw FatalDiagnostic("TB-03", sentence);
}

}  // namespace

Hdf5Library loadHdf5Library(const std::string& soname) {
  // A library that libhdf5 needs and that is missing fails here too. The
  // functions are bound as they are first called (RTLD_LAZY), as they were
  // when libhdf5 was linked: binding those of all thirty libraries at once
  // (RTLD_NOW) would only take time.
  void* const handle = ::dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* const cause = ::dlerror();
    failLibrary("cannot load libhdf5, which reads BIOM 2.1 files: " +
                std::string(cause != nullptr ? cause : soname) + "; " + packageAdvice("install"));
  }
  const auto resolve = [&](const char* name) {
    void* const entry = ::dlsym(handle, name);
    if (entry == nullptr) {
      // Nothing of the library has run yet: it can go.
      ::dlclose(handle);
      failLibrary("the library loaded as libhdf5 (" + soname + ") has no " + name +
                  ": it is no libhdf5, or one older than the " + builtWith() +
                  " that the program was built with; " + packageAdvice("update"));
    }
    return entry;
  };
  Hdf5Library library{};
#define JKSPECIES_HDF5_RESOLVE(name) \
  library.name = reinterpret_cast<decltype(library.name)>(resolve(#name));
  JKSPECIES_HDF5_FUNCTIONS(JKSPECIES_HDF5_RESOLVE)
#undef JKSPECIES_HDF5_RESOLVE
#define JKSPECIES_HDF5_ADDRESS(name) \
  const auto* const name##_at = static_cast<const decltype(library.name)*>(resolve(#name));
  JKSPECIES_HDF5_IDS(JKSPECIES_HDF5_ADDRESS)
#undef JKSPECIES_HDF5_ADDRESS
  // What hdf5.h's macros do before they give an id or a flag (H5CHECK,
  // H5OPEN): libhdf5 checks that it is of the header's version, and sets
  // the ids as it opens.
  if (library.H5check_version(H5_VERS_MAJOR, H5_VERS_MINOR, H5_VERS_RELEASE) < 0 ||
      library.H5open() < 0) {
    failLibrary("libhdf5 (" + soname + ") cannot start: H5check_version() or H5open() fails");
  }
#define JKSPECIES_HDF5_READ(name) library.name = *name##_at;
  JKSPECIES_HDF5_IDS(JKSPECIES_HDF5_READ)
#undef JKSPECIES_HDF5_READ
  return library;
}

const Hdf5Library& hdf5Library() {
  static const Hdf5Library library = loadHdf5Library(JKSPECIES_HDF5_SONAME);
  return library;
}

}  // namespace jkspecies
