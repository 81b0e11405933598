# The firmware images built into a program: every "*.bin" of a folder becomes
# a resource under "/firmware", and its SHA-1 digest is computed at build
# time into a source that hands the list to the image table of the services
# library. The result is an object library, so that its registration always
# reaches the program; the application links the real images, tests link
# generated ones.
#
#   add_firmware_images(<target> DIR <folder> [DEPENDS <targets>]
#                       [SPOIL_DIGEST <file name>])
#
# SPOIL_DIGEST records a wrong digest for one file (tests of the check).
function(add_firmware_images target)
  cmake_parse_arguments(ARG "" "DIR;SPOIL_DIGEST" "DEPENDS;FILES" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  if(ARG_FILES)
    set(images ${ARG_FILES})
  else()
    file(GLOB images CONFIGURE_DEPENDS "${ARG_DIR}/*.bin")
  endif()
  string(REPLACE ";" "|" image_list "${images}")
  add_custom_command(
    OUTPUT "${out}/firmware_images.cpp" "${out}/firmware_images.qrc"
    COMMAND "${CMAKE_COMMAND}" -DDIR=${ARG_DIR} -DOUT=${out} -DSPOIL=${ARG_SPOIL_DIGEST}
            "-DFILES=${image_list}" -P "${PROJECT_SOURCE_DIR}/cmake/GenerateFirmwareImages.cmake"
    DEPENDS ${images} ${ARG_DEPENDS} "${PROJECT_SOURCE_DIR}/cmake/GenerateFirmwareImages.cmake"
    COMMENT "Firmware image digests of ${target}" VERBATIM)
  add_library(${target} OBJECT "${out}/firmware_images.cpp" "${out}/firmware_images.qrc")
  set_target_properties(${target} PROPERTIES AUTORCC ON)
  target_link_libraries(${target} PUBLIC services)
endfunction()
