// libhdf5, which reads BIOM 2.1 files, loaded when the first one is read
// rather than linked into the program: most runs read none, and the linked
// library would bring some thirty libraries of its own (curl, gnutls, krb5
// ...) into the start of every run. The library is the one the build found,
// loaded by its soname (JKSPECIES_HDF5_SONAME, cmake/hdf5_runtime.cmake);
// the entry points that the BIOM 2.1 reader calls are resolved by name into
// one table, typed by hdf5.h's own declarations, so that a call through it
// is checked as a call of libhdf5's function is.
//
// Some of hdf5.h's names are macros that call into the library before they
// give a value: the ids H5T_NATIVE_*, H5T_C_S1 and H5P_* call H5open() and
// read a global variable of libhdf5, the flags H5F_ACC_* call H5check() and
// H5open(). The loader makes those calls once; the table holds the ids'
// values (they hold until libhdf5 closes, at the program's end), and
// kHdf5ReadOnly the flag's.
//
// Call libhdf5 through the table alone: the program does not link libhdf5,
// so that a function of hdf5.h called by its own name (or one of those
// macros) fails to link.
#pragma once

#include <hdf5.h>

#include <string>

namespace jkspecies {

// clang-format off
// The functions of libhdf5 that the program calls, by their names.
#define JKSPECIES_HDF5_FUNCTIONS(X)                                                  \
  X(H5check_version) X(H5open) X(H5Eset_auto2)                                       \
  X(H5Fopen) X(H5Fclose) X(H5Lexists) X(H5Literate_by_name)                          \
  X(H5Pcreate) X(H5Pclose) X(H5Pset_fapl_core) X(H5Pset_file_image)                  \
  X(H5Pset_file_locking)                                                             \
  X(H5Dopen2) X(H5Dclose) X(H5Dget_space) X(H5Dget_type) X(H5Dread)                  \
  X(H5Dvlen_reclaim)                                                                 \
  X(H5Screate_simple) X(H5Sclose) X(H5Sget_simple_extent_dims)                       \
  X(H5Sget_simple_extent_ndims) X(H5Sselect_hyperslab)                               \
  X(H5Tcopy) X(H5Tclose) X(H5Tget_class) X(H5Tget_cset) X(H5Tget_sign)               \
  X(H5Tget_size) X(H5Tget_strpad) X(H5Tis_variable_str) X(H5Tset_cset)               \
  X(H5Tset_size) X(H5Tset_strpad)

// The global ids behind hdf5.h's macros that the program uses: H5T_C_S1,
// H5T_NATIVE_INT64, H5T_NATIVE_UINT64, H5T_NATIVE_DOUBLE, H5P_FILE_ACCESS.
#define JKSPECIES_HDF5_IDS(X)                                                        \
  X(H5T_C_S1_g) X(H5T_NATIVE_INT64_g) X(H5T_NATIVE_UINT64_g) X(H5T_NATIVE_DOUBLE_g)  \
  X(H5P_CLS_FILE_ACCESS_ID_g)
// clang-format on

// Each function as a pointer of its own type, and each id as its value,
// under libhdf5's own name: `h5.H5Fopen(...)`, `h5.H5T_NATIVE_INT64_g`.
struct Hdf5Library {
#define JKSPECIES_HDF5_FUNCTION(name) decltype(&::name) name;
  JKSPECIES_HDF5_FUNCTIONS(JKSPECIES_HDF5_FUNCTION)
#undef JKSPECIES_HDF5_FUNCTION
#define JKSPECIES_HDF5_ID(name) decltype(::name) name;
  JKSPECIES_HDF5_IDS(JKSPECIES_HDF5_ID)
#undef JKSPECIES_HDF5_ID
};

// hdf5.h's H5F_ACC_RDONLY without the calls of its macro: the flag alone.
#pragma push_macro("H5CHECK")
#pragma push_macro("H5OPEN")
#undef H5CHECK
#undef H5OPEN
#define H5CHECK
#define H5OPEN
inline constexpr unsigned kHdf5ReadOnly = H5F_ACC_RDONLY;
#pragma pop_macro("H5OPEN")
#pragma pop_macro("H5CHECK")

// libhdf5 as the build found it, loaded at the first call (once, whichever
// thread makes it, and kept to the end of the run). Throws as
// loadHdf5Library does; a later call then tries again.
const Hdf5Library& hdf5Library();

// libhdf5 loaded by `soname` (a new handle, never closed), with every entry
// of the table resolved, and H5check() and H5open() called: the loader
// behind hdf5Library(), apart so that tests can point it at a library that
// is missing. Throws FatalDiagnostic "TB-03" where the library cannot be
// loaded (not installed, or a library it needs is not), naming it and the
// Debian package to install (JKSPECIES_HDF5_PACKAGE); where it lacks an
// entry point (no libhdf5, or one older than the build's), naming the
// entry; where it cannot start.
Hdf5Library loadHdf5Library(const std::string& soname);

}  // namespace jkspecies
