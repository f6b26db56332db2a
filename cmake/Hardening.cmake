# SPDX-License-Identifier: Apache-2.0
# Debian's hardening flags on a release build (the one the packages are made from): dpkg-buildflags
# with hardening=+all gives the fortified C library calls (_FORTIFY_SOURCE=2), the stack protector
# and the format checks for the compiler, and -z relro -z now for the linker; the programs are
# position-independent (PIE) as the compiler's default on Debian, asked for here in so many words.
# Its -g and -O levels and its file-prefix map are left out: the build type sets those. A build
# with the sanitizers or for fuzzing has its own checks and keeps none of these (_FORTIFY_SOURCE
# and AddressSanitizer both wrap the same calls).
option(QORV_HARDEN "Build a release with Debian's hardening flags" ON)
if(NOT QORV_HARDEN OR NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR QORV_SANITIZE OR QORV_BUILD_FUZZ)
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

find_program(QORV_DPKG_BUILDFLAGS dpkg-buildflags)
if(QORV_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${QORV_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
    set(QORV_HARDENING_${kind} ${flags})
  endforeach()
else()
  # The same flags as Debian 12's dpkg-buildflags gives, where it is missing.
  set(QORV_HARDENING_CPPFLAGS -Wdate-time -D_FORTIFY_SOURCE=2)
  set(QORV_HARDENING_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
  set(QORV_HARDENING_LDFLAGS -Wl,-z,relro -Wl,-z,now)
endif()
add_compile_options(${QORV_HARDENING_CPPFLAGS} ${QORV_HARDENING_CXXFLAGS})
add_link_options(${QORV_HARDENING_LDFLAGS})
message(STATUS "Hardening: ${QORV_HARDENING_CPPFLAGS} ${QORV_HARDENING_CXXFLAGS} ${QORV_HARDENING_LDFLAGS} PIE")
