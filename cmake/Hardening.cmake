# Debian's hardening flags for every target of a normal build, so that the installed program and
# both packages carry them: a stack protector, _FORTIFY_SOURCE, full RELRO (BIND_NOW). They are
# read from dpkg-buildflags (hardening=+all), keeping only the hardening ones; the build type
# still chooses optimisation and debug information. Sanitizer and fuzzing builds go without:
# _FORTIFY_SOURCE and the sanitizers do not mix.
option(ROVANTA_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
if(NOT ROVANTA_HARDENING OR ROVANTA_SANITIZE OR ROVANTA_FUZZ)
  return()
endif()

set(_compile -fstack-protector-strong -Wformat -Werror=format-security)
set(_fortify _FORTIFY_SOURCE=2)
set(_link -Wl,-z,relro -Wl,-z,now)
find_program(ROVANTA_DPKG_BUILDFLAGS dpkg-buildflags)
if(ROVANTA_DPKG_BUILDFLAGS)
  set(_compile)
  set(_fortify)
  set(_link)
  foreach(kind CXXFLAGS CPPFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${ROVANTA_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _status)
    if(NOT _status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(_flags UNIX_COMMAND "${_flags}")
    foreach(flag IN LISTS _flags)
      if(flag MATCHES "^-D(_FORTIFY_SOURCE=.*)$")
        list(APPEND _fortify ${CMAKE_MATCH_1})
      elseif(flag MATCHES "^-Wl,-z,(relro|now)$")
        list(APPEND _link ${flag})
      elseif(flag MATCHES "^(-fstack-protector|-fstack-clash-protection|-fcf-protection|-Wformat|-Werror=format-security)")
        list(APPEND _compile ${flag})
      endif()
    endforeach()
  endforeach()
endif()

add_compile_options(${_compile})
# _FORTIFY_SOURCE needs an optimised build; without optimisation it only warns.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:${_fortify}>)
add_link_options(${_link})
string(REPLACE ";" " " _shown "${_compile};-D${_fortify};${_link}")
message(STATUS "Hardening: ${_shown}")
