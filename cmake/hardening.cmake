# Debian's hardening for the program, each flag only where the compiler and
# linker take it: libc calls checked against the sizes the compiler knows
# (_FORTIFY_SOURCE), a strong stack protector, relocations read-only and bound
# at start-up (relro, now), and a position-independent executable. None of
# them changes how a floating-point operation is rounded.
#
# Sanitized builds (the asan and fuzz presets) go without: the sanitizers check
# memory themselves, and the checked variants that _FORTIFY_SOURCE calls hide
# accesses from AddressSanitizer's interceptors.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# JKSPECIES_HARDENED tells the install tests whether to expect a PIE bound at
# start-up.
set(JKSPECIES_HARDENED OFF)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  return()
endif()

check_cxx_compiler_flag(-fstack-protector-strong JKSPECIES_HAS_STACK_PROTECTOR_STRONG)
if(JKSPECIES_HAS_STACK_PROTECTOR_STRONG)
  target_compile_options(jkspecies_options INTERFACE -fstack-protector-strong)
endif()

# The C library warns when _FORTIFY_SOURCE comes without the optimizer; flags
# given at configure time may already set it.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  target_compile_definitions(jkspecies_options INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()

# Every object the program links is position-independent, so that it can be
# linked as a PIE; the tests may still link as they like.
check_cxx_compiler_flag(-fPIE JKSPECIES_HAS_FPIE)
check_linker_flag(CXX -pie JKSPECIES_HAS_PIE)
if(JKSPECIES_HAS_FPIE AND JKSPECIES_HAS_PIE)
  target_compile_options(jkspecies_options INTERFACE -fPIE)
  target_link_options(jkspecies PRIVATE -pie)
endif()

check_linker_flag(CXX LINKER:-z,relro,-z,now JKSPECIES_HAS_RELRO_NOW)
if(JKSPECIES_HAS_RELRO_NOW)
  target_link_options(jkspecies PRIVATE LINKER:-z,relro,-z,now)
endif()
if(JKSPECIES_HAS_FPIE AND JKSPECIES_HAS_PIE AND JKSPECIES_HAS_RELRO_NOW)
  set(JKSPECIES_HARDENED ON)
endif()
