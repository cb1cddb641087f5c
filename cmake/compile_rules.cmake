# The compile options every target of this project takes, privately, through
# jkspecies_compile_rules(TARGET): warnings, the floating-point rules, and
# Debian's hardening. Private, so that none of them reaches a project that
# links the installed core: the library carries its rules compiled in.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# Every number the program prints depends on each operation being rounded to
# double as written: no contraction into fused multiply-adds, no fast-math.
# The link takes them too: with link-time optimisation it compiles.
# -fno-math-errno (after -fno-fast-math, which turns errno back on) changes no
# value: nothing reads errno after a math function, so a root is one
# instruction, two orders' roots one vector instruction, with no test.
set(JKSPECIES_FLOATING_POINT_RULES -ffp-contract=off -fno-fast-math -fno-math-errno)
set(JKSPECIES_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)

# Debian's hardening, each flag only where the compiler and linker take it:
# libc calls checked against the sizes the compiler knows (_FORTIFY_SOURCE), a
# strong stack protector, and for the program relocations read-only and bound
# at start-up (relro, now) and a position-independent executable. None of them
# changes how a floating-point operation is rounded.
#
# Sanitized builds (the asan and fuzz presets) go without: the sanitizers
# check memory themselves, and the checked variants that _FORTIFY_SOURCE calls
# hide accesses from AddressSanitizer's interceptors.
set(JKSPECIES_HARDENING_OPTIONS "")
set(JKSPECIES_HARDENING_DEFINITIONS "")
set(JKSPECIES_PROGRAM_LINK_OPTIONS "")
# JKSPECIES_HARDENED tells the install tests whether to expect a PIE bound at
# start-up.
set(JKSPECIES_HARDENED OFF)
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  check_cxx_compiler_flag(-fstack-protector-strong JKSPECIES_HAS_STACK_PROTECTOR_STRONG)
  if(JKSPECIES_HAS_STACK_PROTECTOR_STRONG)
    list(APPEND JKSPECIES_HARDENING_OPTIONS -fstack-protector-strong)
  endif()
  # The C library warns when _FORTIFY_SOURCE comes without the optimizer;
  # flags given at configure time may already set it.
  if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    list(APPEND JKSPECIES_HARDENING_DEFINITIONS
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endif()
  check_cxx_compiler_flag(-fPIE JKSPECIES_HAS_FPIE)
  check_linker_flag(CXX -pie JKSPECIES_HAS_PIE)
  check_linker_flag(CXX LINKER:-z,relro,-z,now JKSPECIES_HAS_RELRO_NOW)
  if(JKSPECIES_HAS_FPIE AND JKSPECIES_HAS_PIE)
    list(APPEND JKSPECIES_PROGRAM_LINK_OPTIONS -pie)
  endif()
  if(JKSPECIES_HAS_RELRO_NOW)
    list(APPEND JKSPECIES_PROGRAM_LINK_OPTIONS LINKER:-z,relro,-z,now)
  endif()
  if(JKSPECIES_HAS_FPIE AND JKSPECIES_HAS_PIE AND JKSPECIES_HAS_RELRO_NOW)
    set(JKSPECIES_HARDENED ON)
  endif()
endif()
# The core is compiled as code for shared objects; the interposition of its
# own functions is not supported, so that its calls stay direct.
check_cxx_compiler_flag(-fno-semantic-interposition JKSPECIES_HAS_NO_SEMANTIC_INTERPOSITION)

function(jkspecies_compile_rules target)
  target_compile_options(${target} PRIVATE ${JKSPECIES_WARNINGS} ${JKSPECIES_FLOATING_POINT_RULES}
    ${JKSPECIES_HARDENING_OPTIONS})
  target_compile_definitions(${target} PRIVATE ${JKSPECIES_HARDENING_DEFINITIONS})
  get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
  if(pic)
    if(JKSPECIES_HAS_NO_SEMANTIC_INTERPOSITION)
      target_compile_options(${target} PRIVATE -fno-semantic-interposition)
    endif()
  elseif(JKSPECIES_HAS_FPIE AND JKSPECIES_HAS_PIE)
    # Every object the program links is position-independent, so that it can
    # be linked as a PIE.
    target_compile_options(${target} PRIVATE -fPIE)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE ${JKSPECIES_FLOATING_POINT_RULES})
  endif()
endfunction()

# The program: linked as a hardened position-independent executable.
function(jkspecies_harden_program target)
  target_link_options(${target} PRIVATE ${JKSPECIES_PROGRAM_LINK_OPTIONS})
endfunction()
