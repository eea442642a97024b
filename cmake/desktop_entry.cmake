# Run by `cmake --install` (install(SCRIPT)): writes the desktop entry beside the executable and,
# for the .deb, in the system's places. It names the installed executable and icon by absolute
# path, so it is written at install time. Set before it runs: ROVANTA_DESKTOP_IN (the template),
# ROVANTA_ICON_DIR (the rendered PNG sizes), ROVANTA_ICON_SVG. A package's install names its final
# directory in ROVANTA_PROGRAM_DIR (its files are staged elsewhere); the .deb also asks for the
# system's places with ROVANTA_SYSTEM_PLACES.

# The Exec value for `path`: as it is when it holds none of the characters the desktop-entry
# format reserves, else in double quotes with `"`, `` ` ``, `$` and `\` escaped by a backslash;
# then, as for every string value, each backslash is written twice. A `%` is always `%%`.
function(rovanta_exec_value path out)
  set(v "${path}")
  string(REPLACE "%" "%%" v "${v}")
  if(v MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" v "${v}")
    string(REPLACE "\"" "\\\"" v "${v}")
    string(REPLACE "`" "\\`" v "${v}")
    string(REPLACE "$" "\\$" v "${v}")
    string(REPLACE "\\" "\\\\" v "${v}")
    set(v "\"${v}\"")
  endif()
  set(${out} "${v}" PARENT_SCOPE)
endfunction()

set(_program_dir "${CMAKE_INSTALL_PREFIX}")
if(DEFINED ENV{ROVANTA_PROGRAM_DIR})
  set(_program_dir "$ENV{ROVANTA_PROGRAM_DIR}")
endif()
rovanta_exec_value("${_program_dir}/rovanta" _exec)
file(READ "${ROVANTA_DESKTOP_IN}" _entry)
set(_own "${_entry}")
string(REPLACE "@ROVANTA_DESKTOP_EXEC@" "${_exec}" _own "${_own}")
string(REPLACE "@ROVANTA_DESKTOP_ICON@" "${_program_dir}/rovanta.svg" _own "${_own}")
file(WRITE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/rovanta.desktop" "${_own}")
if(DEFINED ENV{ROVANTA_SYSTEM_PLACES})
  set(_system "${_entry}")
  string(REPLACE "@ROVANTA_DESKTOP_EXEC@" "${_exec}" _system "${_system}")
  string(REPLACE "@ROVANTA_DESKTOP_ICON@" "rovanta" _system "${_system}")
  file(WRITE "$ENV{DESTDIR}/usr/share/applications/rovanta.desktop" "${_system}")
  file(COPY "${ROVANTA_ICON_DIR}/" DESTINATION "$ENV{DESTDIR}/usr/share/icons/hicolor")
  file(COPY "${ROVANTA_ICON_SVG}" DESTINATION "$ENV{DESTDIR}/usr/share/icons/hicolor/scalable/apps")
endif()
