# Exact arithmetic of the arc arrangement, included from
# plan/geode/CMakeLists.txt after add_qvd_library(geode). The interval
# filters rely on the rounding mode being honoured (-frounding-math keeps the
# compiler from folding or reordering across it); the exact slow path uses
# GMP, which stays inside these sources.
file(GLOB GEODE_EXACT_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_LIST_DIR}/exact_*.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/arrangement*.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/planar_arc_graph*.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/vertex_set*.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/arc_contours*.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/quantiz*.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/split*.cpp")
set_source_files_properties(${GEODE_EXACT_SOURCES} PROPERTIES COMPILE_OPTIONS -frounding-math)
find_library(GMPXX_LIBRARY gmpxx REQUIRED)
find_library(GMP_LIBRARY gmp REQUIRED)
target_link_libraries(geode PRIVATE ${GMPXX_LIBRARY} ${GMP_LIBRARY})
