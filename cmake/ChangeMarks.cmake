# Change marks (see .ci/change-marks): every build checks that a record's need-save flag is
# written only by its change bookkeeping, its first state and its save, and a write elsewhere
# fails the build with its FILE:LINE. The check runs again only when a product source changes.
set(marked_files)
foreach(dir platform ${PLENVIO_SUBSYSTEMS} app widget resources)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.hpp ${PROJECT_SOURCE_DIR}/${dir}/*.cpp
    ${PROJECT_SOURCE_DIR}/${dir}/*.c)
  list(APPEND marked_files ${found})
endforeach()
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/change-marks.checked
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/.ci/change-marks --root ${PROJECT_SOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/change-marks.checked
  DEPENDS ${PROJECT_SOURCE_DIR}/.ci/change-marks ${PROJECT_SOURCE_DIR}/.ci/csource.py ${marked_files}
  COMMENT "Checking that the need-save flag is written only where changes are marked"
  VERBATIM)
add_custom_target(plenvio_change_marks ALL DEPENDS ${PROJECT_BINARY_DIR}/change-marks.checked)
