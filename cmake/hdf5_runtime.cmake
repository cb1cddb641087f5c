# libhdf5, which reads BIOM 2.1 files: its headers at build time, and at run
# time the shared library that pkg-config names (libhdf5-dev), loaded by its
# soname when a BIOM 2.1 file is read (src/input/hdf5_library.h) rather than
# linked. Linked, it would bring some thirty libraries of its own (curl,
# gnutls, krb5 ...) into every run, and most runs read no BIOM 2.1 file.
#
# Defines the interface target jkspecies_hdf5 (hdf5.h's folder, and the
# definitions JKSPECIES_HDF5_SONAME and JKSPECIES_HDF5_PACKAGE for the
# sources), and the variables JKSPECIES_HDF5_SONAME (libhdf5_serial.so.103
# on Debian 12), JKSPECIES_HDF5_PACKAGE (the Debian package that holds the
# library, libhdf5-103-1; empty where none does) and JKSPECIES_HDF5_DEPENDS
# (the package's entry for Depends, at least the version built against).

find_package(PkgConfig REQUIRED)
pkg_check_modules(HDF5 REQUIRED hdf5)

# The library that linking with pkg-config's flags would link.
list(FILTER HDF5_LINK_LIBRARIES INCLUDE REGEX "hdf5[^/]*\\.so$")
if(NOT HDF5_LINK_LIBRARIES)
  message(FATAL_ERROR "pkg-config names no shared libhdf5 (${HDF5_LDFLAGS}): the program loads "
                      "libhdf5 by its soname, and needs a shared one such as libhdf5-dev's")
endif()
list(GET HDF5_LINK_LIBRARIES 0 hdf5_file)
get_filename_component(hdf5_file "${hdf5_file}" REALPATH)

# Its soname, the name the program loads it by (and that the run-time
# package provides): from its dynamic section.
if(NOT CMAKE_OBJDUMP)
  message(FATAL_ERROR "objdump (binutils) is needed to read the soname of ${hdf5_file}")
endif()
execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${hdf5_file}"
  OUTPUT_VARIABLE hdf5_headers RESULT_VARIABLE hdf5_status ERROR_QUIET)
if(NOT hdf5_status EQUAL 0 OR NOT hdf5_headers MATCHES "\n *SONAME +([^ \n]+)")
  message(FATAL_ERROR "the soname of libhdf5 cannot be read from ${hdf5_file} "
                      "(objdump -p finds none): the program loads libhdf5 by its soname, "
                      "and needs a shared libhdf5 such as Debian's libhdf5-dev")
endif()
set(JKSPECIES_HDF5_SONAME "${CMAKE_MATCH_1}")

# The Debian package that holds it, for the diagnostic that asks for it and
# for the Depends of the program's package, which dpkg-shlibdeps cannot see
# in a library loaded at run time.
set(JKSPECIES_HDF5_PACKAGE "")
set(JKSPECIES_HDF5_DEPENDS "")
find_program(JKSPECIES_DPKG_QUERY dpkg-query)
mark_as_advanced(JKSPECIES_DPKG_QUERY)
if(JKSPECIES_DPKG_QUERY)
  get_filename_component(hdf5_folder "${hdf5_file}" DIRECTORY)
  foreach(path "${hdf5_file}" "${hdf5_folder}/${JKSPECIES_HDF5_SONAME}")
    execute_process(COMMAND "${JKSPECIES_DPKG_QUERY}" --search "${path}"
      OUTPUT_VARIABLE hdf5_owner RESULT_VARIABLE hdf5_status ERROR_QUIET)
    # "libhdf5-103-1:amd64: /usr/lib/x86_64-linux-gnu/libhdf5_serial.so.103.3.1"
    if(hdf5_status EQUAL 0 AND hdf5_owner MATCHES "^([^:, ]+)(:[^:, ]+)?: ")
      set(JKSPECIES_HDF5_PACKAGE "${CMAKE_MATCH_1}")
      execute_process(COMMAND "${JKSPECIES_DPKG_QUERY}" --show "--showformat=\${Version}"
        "${CMAKE_MATCH_1}${CMAKE_MATCH_2}"
        OUTPUT_VARIABLE hdf5_version RESULT_VARIABLE hdf5_status ERROR_QUIET)
      if(hdf5_status EQUAL 0 AND NOT hdf5_version STREQUAL "")
        set(JKSPECIES_HDF5_DEPENDS "${JKSPECIES_HDF5_PACKAGE} (>= ${hdf5_version})")
      else()
        set(JKSPECIES_HDF5_DEPENDS "${JKSPECIES_HDF5_PACKAGE}")
      endif()
      break()
    endif()
  endforeach()
endif()
if(JKSPECIES_HDF5_PACKAGE STREQUAL "")
  message(WARNING "no Debian package holds ${hdf5_file}: a package made by cpack does not "
                  "depend on libhdf5, which the program loads when it reads a BIOM 2.1 file")
endif()
message(STATUS "libhdf5, loaded when a BIOM 2.1 file is read: ${JKSPECIES_HDF5_SONAME} "
               "(${hdf5_file}, Debian package ${JKSPECIES_HDF5_PACKAGE})")

add_library(jkspecies_hdf5 INTERFACE)
# hdf5.h's own warnings are not the program's.
target_include_directories(jkspecies_hdf5 SYSTEM INTERFACE ${HDF5_INCLUDE_DIRS})
target_compile_options(jkspecies_hdf5 INTERFACE ${HDF5_CFLAGS_OTHER})
target_compile_definitions(jkspecies_hdf5 INTERFACE
  JKSPECIES_HDF5_SONAME="${JKSPECIES_HDF5_SONAME}"
  JKSPECIES_HDF5_PACKAGE="${JKSPECIES_HDF5_PACKAGE}")
# dlopen is in the C library since glibc 2.34, in libdl before.
include(CheckCXXSymbolExists)
check_cxx_symbol_exists(dlopen dlfcn.h JKSPECIES_DLOPEN_IN_LIBC)
if(NOT JKSPECIES_DLOPEN_IN_LIBC)
  target_link_libraries(jkspecies_hdf5 INTERFACE ${CMAKE_DL_LIBS})
endif()
