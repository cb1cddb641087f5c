# The R package: `cmake --build --preset release --target r-package` writes
# build/release/r/jkspecies_<version>.tar.gz, the source package that
# `R CMD INSTALL` takes, holding the core's sources (see r/ and
# cmake/stage_r_package.cmake). Where R and Rcpp are installed the tarball is
# part of every build, for the tests to install; elsewhere the target only
# says what is missing.
set(JKSPECIES_R_TARBALL ${PROJECT_BINARY_DIR}/r/jkspecies_${PROJECT_VERSION}.tar.gz)
set(JKSPECIES_R_FOUND OFF)
find_program(JKSPECIES_R_COMMAND R)
find_program(JKSPECIES_RSCRIPT_COMMAND Rscript)
if(JKSPECIES_R_COMMAND AND JKSPECIES_RSCRIPT_COMMAND)
  execute_process(COMMAND ${JKSPECIES_RSCRIPT_COMMAND} -e
    "quit(status = if (requireNamespace('Rcpp', quietly = TRUE)) 0 else 1)"
    RESULT_VARIABLE rcpp_missing OUTPUT_QUIET ERROR_QUIET)
  if(rcpp_missing EQUAL 0)
    set(JKSPECIES_R_FOUND ON)
  endif()
endif()

if(NOT JKSPECIES_R_FOUND)
  add_custom_target(r-package
    COMMAND ${CMAKE_COMMAND} -E echo "The R package needs R and Rcpp (Debian: r-base-dev r-cran-rcpp)."
    COMMAND ${CMAKE_COMMAND} -E false)
  return()
endif()

# The C++ files the package compiles: the core's.
get_target_property(core_sources jkspecies_core SOURCES)
set(r_sources "")
foreach(source IN LISTS core_sources)
  string(REGEX REPLACE "^src/" "" source "${source}")
  list(APPEND r_sources "${source}")
endforeach()

# The maintainer as R names one: person(name, email = address).
if(JKSPECIES_MAINTAINER MATCHES "^(.+) <(.+)>$")
  set(maintainer_name "${CMAKE_MATCH_1}")
  set(maintainer_email "${CMAKE_MATCH_2}")
else()
  message(FATAL_ERROR "JKSPECIES_MAINTAINER must read: Name <address>")
endif()

file(GLOB public_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/jkspecies/*.h)
file(GLOB_RECURSE r_package_inputs CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/r/*
  ${PROJECT_SOURCE_DIR}/src/base/*
  ${PROJECT_SOURCE_DIR}/src/estimation/*)
set(stage ${PROJECT_BINARY_DIR}/r/jkspecies)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/r)
add_custom_command(OUTPUT ${JKSPECIES_R_TARBALL}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAGE=${stage}
          -DVERSION=${PROJECT_VERSION} "-DMAINTAINER_NAME=${maintainer_name}"
          "-DMAINTAINER_EMAIL=${maintainer_email}"
          "-DFLOATING_POINT_RULES=${JKSPECIES_FLOATING_POINT_RULES}" "-DSOURCES=${r_sources}"
          -P ${PROJECT_SOURCE_DIR}/cmake/stage_r_package.cmake
  COMMAND ${JKSPECIES_R_COMMAND} CMD build --no-manual --no-build-vignettes jkspecies
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/r
  DEPENDS ${r_package_inputs} ${PROJECT_SOURCE_DIR}/cmake/stage_r_package.cmake
          ${PROJECT_SOURCE_DIR}/CITATION.cff
          ${public_headers}
          ${PROJECT_SOURCE_DIR}/examples/beetles.csv ${PROJECT_SOURCE_DIR}/examples/birds.csv
          ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
  COMMENT "Building the R source package ${JKSPECIES_R_TARBALL}"
  VERBATIM)
# Sanitized builds leave the package out: R compiles it with its own
# compiler, which the sanitizers do not reach.
if(JKSPECIES_SANITIZED)
  add_custom_target(r-package DEPENDS ${JKSPECIES_R_TARBALL})
else()
  add_custom_target(r-package ALL DEPENDS ${JKSPECIES_R_TARBALL})
endif()
