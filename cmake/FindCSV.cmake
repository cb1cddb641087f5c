# Finds libcsv, the CSV parser of Debian's libcsv-dev, which ships a header and
# libraries but neither a pkg-config file nor a CMake package.
#
# Defines CSV_FOUND, CSV_INCLUDE_DIR, CSV_LIBRARY and the imported target
# CSV::CSV. Set CSV_ROOT to look in another prefix first.

find_path(CSV_INCLUDE_DIR NAMES csv.h)
# The shared library (libcsv3 on Debian), so that the program's package
# depends on Debian's, which gets the library's fixes, and carries none of
# libcsv's code (LGPL-2.1+) itself. A build tree configured when the static
# library came first still has it in its cache.
if(CSV_LIBRARY MATCHES "libcsv\\.a$")
  unset(CSV_LIBRARY CACHE)
endif()
find_library(CSV_LIBRARY NAMES csv)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(CSV REQUIRED_VARS CSV_LIBRARY CSV_INCLUDE_DIR)

if(CSV_FOUND AND NOT TARGET CSV::CSV)
  add_library(CSV::CSV UNKNOWN IMPORTED)
  set_target_properties(CSV::CSV PROPERTIES
    IMPORTED_LOCATION "${CSV_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${CSV_INCLUDE_DIR}")
endif()

mark_as_advanced(CSV_INCLUDE_DIR CSV_LIBRARY)
