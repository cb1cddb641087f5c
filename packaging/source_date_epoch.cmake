# Read by cpack before it makes the packages (CPACK_PROJECT_CONFIG_FILE).
# Without SOURCE_DATE_EPOCH in the environment it takes the time of the last
# commit, so that every file in a package bears that time and two builds of
# one commit make the same bytes (reproducible-builds.org). A SOURCE_DATE_EPOCH
# given, as dpkg-buildpackage gives it, is kept.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_JKSPECIES_GIT)
  execute_process(COMMAND "${CPACK_JKSPECIES_GIT}" -C "${CPACK_JKSPECIES_SOURCE_DIR}"
    log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_status ERROR_QUIET)
  if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
  endif()
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(WARNING "Neither SOURCE_DATE_EPOCH nor a git commit of the sources: "
                  "the packages bear the time they are made, and differ from build to build.")
endif()
