# The Open Sans files of Debian's fonts-open-sans (installed by scripts/setup)
# become the resources ":/qrc2/fonts/<file>"; no font file lives in the repo.
set(OPEN_SANS_DIR /usr/share/fonts/truetype/open-sans)
set(BUNDLED_FONTS_QRC "${CMAKE_BINARY_DIR}/fonts.qrc")
set(_entries "")
foreach(font IN ITEMS OpenSans-Regular OpenSans-Semibold OpenSans-Bold OpenSans-Light)
  if(EXISTS "${OPEN_SANS_DIR}/${font}.ttf")
    string(APPEND _entries "    <file alias=\"${font}.ttf\">${OPEN_SANS_DIR}/${font}.ttf</file>\n")
  else()
    message(WARNING "Font ${font}.ttf not found in ${OPEN_SANS_DIR}; the application falls back")
  endif()
endforeach()
file(CONFIGURE OUTPUT "${BUNDLED_FONTS_QRC}" CONTENT
"<RCC>\n  <qresource prefix=\"/qrc2/fonts\">\n${_entries}  </qresource>\n</RCC>\n")
