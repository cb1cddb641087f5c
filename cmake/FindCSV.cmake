# Finds libcsv, the CSV parser of Debian's libcsv-dev, which ships a header and
# libraries but neither a pkg-config file nor a CMake package.
#
# Defines CSV_FOUND, CSV_INCLUDE_DIR, CSV_LIBRARY and the imported target
# CSV::CSV. Set CSV_ROOT to look in another prefix first.

find_path(CSV_INCLUDE_DIR NAMES csv.h)
# The static library first, so that the program needs no libcsv at run time.
find_library(CSV_LIBRARY NAMES libcsv.a csv)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(CSV REQUIRED_VARS CSV_LIBRARY CSV_INCLUDE_DIR)

if(CSV_FOUND AND NOT TARGET CSV::CSV)
  add_library(CSV::CSV UNKNOWN IMPORTED)
  set_target_properties(CSV::CSV PROPERTIES
    IMPORTED_LOCATION "${CSV_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${CSV_INCLUDE_DIR}")
endif()

mark_as_advanced(CSV_INCLUDE_DIR CSV_LIBRARY)
