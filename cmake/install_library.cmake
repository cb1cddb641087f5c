# The core for other CMake projects: its archive, its one public header and a
# package configuration, so that
#   find_package(jkspecies 1.0 REQUIRED)
#   target_link_libraries(app PRIVATE jkspecies::core)
# works from any prefix the package is installed into. They form the
# Development component (the Debian development package); the program is the
# Runtime one.
include(CMakePackageConfigHelpers)

set(JKSPECIES_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/jkspecies)

install(TARGETS jkspecies_core EXPORT jkspeciesTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/include/jkspecies/jkspecies.h
  ${PROJECT_SOURCE_DIR}/include/jkspecies/table_advice.h
  ${PROJECT_SOURCE_DIR}/include/jkspecies/table_checks.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/jkspecies COMPONENT Development)
install(EXPORT jkspeciesTargets NAMESPACE jkspecies:: DESTINATION ${JKSPECIES_CMAKE_DIR}
  COMPONENT Development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/jkspeciesConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/jkspeciesConfig.cmake INSTALL_DESTINATION ${JKSPECIES_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/jkspeciesConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
# The modules that find GMP and MPFR, which the exported core links: the
# configuration uses the same ones as this build.
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/jkspeciesConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/jkspeciesConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/FindGMP.cmake ${PROJECT_SOURCE_DIR}/cmake/FindMPFR.cmake
  DESTINATION ${JKSPECIES_CMAKE_DIR} COMPONENT Development)
