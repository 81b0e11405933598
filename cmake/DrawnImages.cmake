# The pictures drawn as SVG in qrc2/images/drawings become PNG resources
# under "/qrc2/images" (same base name), rendered by rsvg-convert
# (librsvg2-bin) at build time into ${DRAWN_IMAGES_DIR}; the target
# drawn_images builds them, DRAWN_IMAGES_QRC lists them for a program.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(DRAWN_IMAGES_DIR "${PROJECT_BINARY_DIR}/drawn_images")
set(DRAWN_IMAGES_QRC "${DRAWN_IMAGES_DIR}/drawn_images.qrc")
file(GLOB _drawings CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/qrc2/images/drawings/*.svg")
set(_pictures "")
set(_entries "")
foreach(drawing IN LISTS _drawings)
  get_filename_component(name "${drawing}" NAME_WE)
  set(picture "${DRAWN_IMAGES_DIR}/${name}.png")
  add_custom_command(OUTPUT "${picture}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${DRAWN_IMAGES_DIR}"
    COMMAND "${RSVG_CONVERT}" "${drawing}" -o "${picture}"
    DEPENDS "${drawing}" VERBATIM)
  list(APPEND _pictures "${picture}")
  string(APPEND _entries "    <file alias=\"${name}.png\">${picture}</file>\n")
endforeach()
file(CONFIGURE OUTPUT "${DRAWN_IMAGES_QRC}" CONTENT
"<RCC>\n  <qresource prefix=\"/qrc2/images\">\n${_entries}  </qresource>\n</RCC>\n")
add_custom_target(drawn_images DEPENDS ${_pictures})
