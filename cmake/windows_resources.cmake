# What a Windows program of ours carries inside its .exe: a version resource
# with the project version, the program icon, and a manifest (long paths,
# the Windows versions it knows, no elevation).
#
#   tintwell_windows_resources(<target> DESCRIPTION <text>
#                              [WINDOWS_SETTINGS <xml>] [MANIFEST_EXTRA <xml>])
#
# DESCRIPTION is the file description Explorer shows. For what one program
# needs and the other not, WINDOWS_SETTINGS goes inside the manifest's
# <windowsSettings> as it is (a window program: its DPI awareness), and
# MANIFEST_EXTRA inside <assembly> (a window program: its <dependency> on
# common controls 6). A manifest may hold each element once, so those two
# are the places.
function(tintwell_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION;WINDOWS_SETTINGS;MANIFEST_EXTRA" "")
  if(NOT arg_DESCRIPTION)
    message(FATAL_ERROR "tintwell_windows_resources(${target}): DESCRIPTION is required")
  endif()
  set(TINTWELL_EXE_NAME ${target})
  set(TINTWELL_EXE_DESCRIPTION ${arg_DESCRIPTION})
  set(TINTWELL_WINDOWS_SETTINGS "${arg_WINDOWS_SETTINGS}")
  set(TINTWELL_MANIFEST_EXTRA "${arg_MANIFEST_EXTRA}")
  set(TINTWELL_ICON ${PROJECT_SOURCE_DIR}/resources/tintwell.ico)
  # Four numbers, as a Windows version is: 1.0 is 1.0.0.0.
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(TINTWELL_VERSION_${part} ${PROJECT_VERSION_${part}})
    if(NOT TINTWELL_VERSION_${part})
      set(TINTWELL_VERSION_${part} 0)
    endif()
  endforeach()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(TINTWELL_MANIFEST ${dir}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${TINTWELL_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${dir}/${target}.rc @ONLY)
  # windres does not see what the .rc includes by file name.
  set_property(SOURCE ${dir}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS ${TINTWELL_ICON} ${TINTWELL_MANIFEST})
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
endfunction()
