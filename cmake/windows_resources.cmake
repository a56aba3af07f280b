# What Explorer shows of each Windows program: a version resource, an icon drawn
# from the page's SVG, and an application manifest, compiled by windres.
enable_language(RC)
include(${CMAKE_CURRENT_LIST_DIR}/icons.cmake)
find_program(RESIST_ICOTOOL icotool REQUIRED)

# The icon at the sizes that Explorer, the taskbar and the console's title bar
# take, the largest kept as PNG, as Windows reads it.
set(icon_dir ${PROJECT_BINARY_DIR}/icon)
set(icon_sizes 16 24 32 48 64 256)
set(icon_pngs)
foreach(size IN LISTS icon_sizes)
  resist_draw_icon(${icon_dir}/${size}.png ${PROJECT_SOURCE_DIR}/web/icon.svg ${size})
  list(APPEND icon_pngs ${icon_dir}/${size}.png)
endforeach()
list(POP_BACK icon_pngs largest)
add_custom_command(OUTPUT ${icon_dir}/resist.ico
  COMMAND ${RESIST_ICOTOOL} --create --output=${icon_dir}/resist.ico ${icon_pngs} --raw=${largest}
  DEPENDS ${icon_pngs} ${largest}
  COMMENT "Making the Windows icon"
  VERBATIM)
add_custom_target(resist_icon DEPENDS ${icon_dir}/resist.ico)

# The copyright and its holders, as the licence states them.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE RESIST_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9]+ " "" RESIST_AUTHORS "${RESIST_COPYRIGHT}")
# The version's four numbers, as Windows counts them: 1.1.1 is 1.1.1.0.
set(version_numbers)
foreach(part IN ITEMS MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND version_numbers 0)
  else()
    list(APPEND version_numbers ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN version_numbers "." RESIST_FILE_VERSION)
string(REPLACE "." "," RESIST_FILE_VERSION_COMMAS ${RESIST_FILE_VERSION})

# Gives `target` its resources, with `description` as what Explorer says it is.
function(resist_windows_resources target description)
  set(RESIST_PROGRAM ${target})
  set(RESIST_DESCRIPTION ${description})
  set(RESIST_ICON ${icon_dir}/resist.ico)
  set(RESIST_MANIFEST ${PROJECT_BINARY_DIR}/${target}.manifest)
  set(rc ${PROJECT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/resist.manifest ${RESIST_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/resist.rc ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${RESIST_ICON};${RESIST_MANIFEST}")
  add_dependencies(${target} resist_icon)
endfunction()
