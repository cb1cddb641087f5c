/*
 * Loads libhdf5 by its soname and checks both outcomes: the table of function pointers and ids
 * that hdf5Library() shares works when called, and loadHdf5Library() throws a FatalDiagnostic for
 * a library that is absent or lacks the functions. The failing cases catch that diagnostic through
 * one helper and compare its tag and its whole sentence.
 */
#include "input/hdf5_library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console_io/fatal_diagnostic.h"

namespace jkspecies {
namespace {

// The diagnostic that loading `soname` throws; "" if it loads.
FatalDiagnostic failureOfLoading(const std::string& soname) {
  try {
    loadHdf5Library(soname);
  } catch (const FatalDiagnostic& failure) {
    return failure;
  }
  // The library loaded after all: the tag is one that no test expects, so the caller's comparison
  // fails.
  return FatalDiagnostic("XX-00", "");
}

// What the diagnostics ask for: Debian's package, where the build found one.
std::string advice(const std::string& verb) {
  const std::string package = JKSPECIES_HDF5_PACKAGE;
  // The soname is joined to its neighbours by the preprocessor, so the macro must expand to a
  // string literal.
  if (package.empty()) return verb + " libhdf5 (" JKSPECIES_HDF5_SONAME ")";
  return verb + " Debian's package " + package;
}

TEST(Hdf5LibraryTest, LoadsTheLibraryOnceWithEveryEntryPoint) {
  const Hdf5Library& library = hdf5Library();
  EXPECT_EQ(&hdf5Library(), &library);
// One expectation for each name in the list macro: a function added to the list is checked here
// too, and #name tells which pointer is null.
#define JKSPECIES_EXPECT_FUNCTION(name) EXPECT_NE(library.name, nullptr) << #name;
  JKSPECIES_HDF5_FUNCTIONS(JKSPECIES_EXPECT_FUNCTION)
#undef JKSPECIES_EXPECT_FUNCTION
  // The ids are libhdf5's own, as hdf5.h's macros give them.
  EXPECT_EQ(library.H5Tget_size(library.H5T_NATIVE_INT64_g), sizeof(std::int64_t));
  EXPECT_EQ(library.H5Tget_sign(library.H5T_NATIVE_INT64_g), H5T_SGN_2);
  EXPECT_EQ(library.H5Tget_size(library.H5T_NATIVE_UINT64_g), sizeof(std::uint64_t));
  EXPECT_EQ(library.H5Tget_sign(library.H5T_NATIVE_UINT64_g), H5T_SGN_NONE);
  EXPECT_EQ(library.H5Tget_class(library.H5T_NATIVE_DOUBLE_g), H5T_FLOAT);
  EXPECT_EQ(library.H5Tget_size(library.H5T_NATIVE_DOUBLE_g), sizeof(double));
  EXPECT_EQ(library.H5Tget_class(library.H5T_C_S1_g), H5T_STRING);
  const hid_t access = library.H5Pcreate(library.H5P_CLS_FILE_ACCESS_ID_g);
  // H5Pcreate gives a negative id on failure; the assertion ends the test before that id is used.
  ASSERT_GE(access, 0);
  EXPECT_GE(library.H5Pset_file_locking(access, false, true), 0);
  EXPECT_GE(library.H5Pclose(access), 0);
}

TEST(Hdf5LibraryTest, ALibraryThatIsNotInstalledNamesThePackageToInstall) {
  const FatalDiagnostic failure = failureOfLoading("libjkspecies-no-hdf5.so.103");
  EXPECT_EQ(failure.tag(), "TB-03");
  EXPECT_EQ(failure.sentence(),
            "cannot load libhdf5, which reads BIOM 2.1 files: libjkspecies-no-hdf5.so.103: "
            "cannot open shared object file: No such file or directory; " +
                advice("install"));
}

TEST(Hdf5LibraryTest, ALibraryWithoutTheEntryPointsNamesTheFirstMissing) {
  // The C library loads, and holds none of libhdf5's functions.
  const FatalDiagnostic failure = failureOfLoading("libc.so.6");
  EXPECT_EQ(failure.tag(), "TB-03");
  EXPECT_EQ(failure.sentence(),
            "the library loaded as libhdf5 (libc.so.6) has no H5check_version: it is no "
            "libhdf5, or one older than the libhdf5 " +
                std::to_string(H5_VERS_MAJOR) + "." + std::to_string(H5_VERS_MINOR) + "." +
                std::to_string(H5_VERS_RELEASE) + " that the program was built with; " +
                advice("update"));
}

}  // namespace
}  // namespace jkspecies
