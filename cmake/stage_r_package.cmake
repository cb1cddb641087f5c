# Lays out the R package's source directory, as `cmake -P` runs it for the
# r-package target: r/ with its templates filled in, the core's sources and
# the example tables, so that the tarball R CMD build makes from it installs
# anywhere. Takes SOURCE_DIR, STAGE, VERSION, MAINTAINER_NAME,
# MAINTAINER_EMAIL, FLOATING_POINT_RULES and SOURCES (the C++ files the
# package compiles, relative to SOURCE_DIR/src; headers are taken from their
# folders).
file(REMOVE_RECURSE "${STAGE}")
file(COPY "${SOURCE_DIR}/r/" DESTINATION "${STAGE}"
  PATTERN "*.in" EXCLUDE)

# The columns of a result, as the help pages list them: from the README's
# table of the machine-readable columns, which a test holds to the table of
# result fields, so that a column added there is documented here too. Each
# row `| \`a\`, \`b\` | meaning |` becomes \item{\code{a}, \code{b}}{meaning},
# markdown's code spans \code{}, its links their text.
# The README is read as text, line by line, never as a CMake list, whose
# semicolons and brackets its lines hold.
file(READ "${SOURCE_DIR}/README.md" readme)
string(FIND "${readme}" "\n## Results for R, Python and spreadsheets\n" section)
set(column_items "")
if(section GREATER -1)
  string(SUBSTRING "${readme}" ${section} -1 rest)
  string(FIND "${rest}" "\n| Column | Meaning |\n" table)
endif()
if(section GREATER -1 AND table GREATER -1)
  math(EXPR table "${table} + 1")
  string(SUBSTRING "${rest}" ${table} -1 rest)
  string(FIND "${rest}" "\n" newline)
  while(newline GREATER -1)
    string(SUBSTRING "${rest}" 0 ${newline} line)
    math(EXPR newline "${newline} + 1")
    string(SUBSTRING "${rest}" ${newline} -1 rest)
    if(NOT line MATCHES "^\\|")
      break()
    endif()
    if(line MATCHES "^\\| *(`[^|]*`) *\\| *(.*[^ ]) *\\|$")
      set(names "${CMAKE_MATCH_1}")
      set(meaning "${CMAKE_MATCH_2}")
      foreach(variable names meaning)
        string(REPLACE "\\" "\\\\" ${variable} "${${variable}}")
        string(REPLACE "%" "\\%" ${variable} "${${variable}}")
        string(REPLACE "{" "\\{" ${variable} "${${variable}}")
        string(REPLACE "}" "\\}" ${variable} "${${variable}}")
        string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" ${variable} "${${variable}}")
        string(REGEX REPLACE "`([^`]*)`" "\\\\code{\\1}" ${variable} "${${variable}}")
      endforeach()
      string(APPEND column_items "    \\item{${names}}{${meaning}}\n")
    endif()
    string(FIND "${rest}" "\n" newline)
  endwhile()
endif()
if(column_items STREQUAL "")
  message(FATAL_ERROR "README.md has no table of the columns under \"Results for R, Python and spreadsheets\"")
endif()
set(JKSPECIES_SUMMARY_COLUMNS_RD "${column_items}")
configure_file("${SOURCE_DIR}/r/man/jackknife.Rd.in" "${STAGE}/man/jackknife.Rd" @ONLY)

# The core: the public headers (the estimation, the result fields, the
# checks of tables), and the folders of src/ the core is made of.
file(GLOB public_headers "${SOURCE_DIR}/include/jkspecies/*.h")
file(COPY ${public_headers} DESTINATION "${STAGE}/src/include/jkspecies")
foreach(folder base estimation)
  file(COPY "${SOURCE_DIR}/src/${folder}" DESTINATION "${STAGE}/src")
endforeach()
file(COPY "${SOURCE_DIR}/examples/beetles.csv" "${SOURCE_DIR}/examples/birds.csv"
  DESTINATION "${STAGE}/inst/extdata")

# R's form of the MIT licence: the year and holder of LICENSE's copyright line.
file(STRINGS "${SOURCE_DIR}/LICENSE" copyright REGEX "^Copyright \\(c\\) ")
if(NOT copyright MATCHES "^Copyright \\(c\\) ([0-9]+) (.+)$")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER'")
endif()
file(WRITE "${STAGE}/LICENSE" "YEAR: ${CMAKE_MATCH_1}\nCOPYRIGHT HOLDER: ${CMAKE_MATCH_2}\n")

# The release's date, as CITATION.cff gives it, for DESCRIPTION's Date.
file(STRINGS "${SOURCE_DIR}/CITATION.cff" released REGEX "^date-released: ")
if(NOT released MATCHES "^date-released: ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
  message(FATAL_ERROR "CITATION.cff has no line 'date-released: YYYY-MM-DD'")
endif()
set(JKSPECIES_RELEASE_DATE "${CMAKE_MATCH_1}")

set(PROJECT_VERSION "${VERSION}")
set(JKSPECIES_MAINTAINER_NAME "${MAINTAINER_NAME}")
set(JKSPECIES_MAINTAINER_EMAIL "${MAINTAINER_EMAIL}")
configure_file("${SOURCE_DIR}/r/DESCRIPTION.in" "${STAGE}/DESCRIPTION" @ONLY)

# Every object with a rule of its own that gives the floating-point rules
# after all other flags. Plain make: named files, no pattern rules.
file(GLOB glue RELATIVE "${SOURCE_DIR}/r/src" "${SOURCE_DIR}/r/src/*.cpp")
list(SORT glue)
set(objects "")
set(rules "")
foreach(source IN LISTS glue SOURCES)
  string(REGEX REPLACE "\\.cpp$" ".o" object "${source}")
  list(APPEND objects "${object}")
  string(APPEND rules "${object}: ${source}\n"
    "\t$(CXX) $(ALL_CPPFLAGS) $(ALL_CXXFLAGS) $(JKSPECIES_FLOATING_POINT_RULES) -c ${source} -o ${object}\n")
endforeach()
list(JOIN objects " " JKSPECIES_R_OBJECT_LIST)
string(REPLACE ";" " " JKSPECIES_FLOATING_POINT_RULES "${FLOATING_POINT_RULES}")
set(JKSPECIES_R_OBJECT_RULES "${rules}")
configure_file("${SOURCE_DIR}/r/Makevars.in" "${STAGE}/src/Makevars" @ONLY)
