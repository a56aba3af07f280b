# The icons of the page and of the Windows programs, each drawn from an SVG that
# is the page's icon.svg or holds it.
find_program(RESIST_RSVG_CONVERT rsvg-convert REQUIRED)

# Draws `svg` at `output` as a PNG of `size` by `size` pixels.
function(resist_draw_icon output svg size)
  cmake_path(GET output PARENT_PATH folder)
  cmake_path(GET output FILENAME name)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${RESIST_RSVG_CONVERT} -w ${size} -h ${size} -o ${output} ${svg}
    DEPENDS ${svg} ${PROJECT_SOURCE_DIR}/web/icon.svg
    COMMENT "Drawing ${name} at ${size} pixels"
    VERBATIM)
endfunction()
