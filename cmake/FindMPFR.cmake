# Finds MPFR, the multiple precision floating-point library of Debian's
# libmpfr-dev (which builds on GMP: link GMP::GMP as well).
#
# Defines MPFR_FOUND, MPFR_INCLUDE_DIR, MPFR_LIBRARY and the imported target
# MPFR::MPFR, the shared library. Set MPFR_ROOT to look in another prefix
# first.

find_path(MPFR_INCLUDE_DIR NAMES mpfr.h)
find_library(MPFR_LIBRARY NAMES mpfr)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(MPFR REQUIRED_VARS MPFR_LIBRARY MPFR_INCLUDE_DIR)

if(MPFR_FOUND AND NOT TARGET MPFR::MPFR)
  add_library(MPFR::MPFR UNKNOWN IMPORTED)
  set_target_properties(MPFR::MPFR PROPERTIES
    IMPORTED_LOCATION "${MPFR_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${MPFR_INCLUDE_DIR}")
endif()

mark_as_advanced(MPFR_INCLUDE_DIR MPFR_LIBRARY)
