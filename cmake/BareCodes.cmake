# Bare codes (see .ci/bare-codes): every build checks that no source compares or passes a bare
# number where a mode, type, kind or state has a name, and such a number fails the build with
# its FILE:LINE. The check runs again only when a source or header of the product changes.
set(coded_files)
foreach(dir platform ${PLENVIO_SUBSYSTEMS} app widget resources)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.hpp ${PROJECT_SOURCE_DIR}/${dir}/*.cpp
    ${PROJECT_SOURCE_DIR}/${dir}/*.c)
  list(APPEND coded_files ${found})
endforeach()
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/bare-codes.checked
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/.ci/bare-codes --root ${PROJECT_SOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/bare-codes.checked
  DEPENDS ${PROJECT_SOURCE_DIR}/.ci/bare-codes ${PROJECT_SOURCE_DIR}/.ci/csource.py ${coded_files}
  COMMENT "Checking that no mode, type or state is compared as a bare number"
  VERBATIM)
add_custom_target(plenvio_bare_codes ALL DEPENDS ${PROJECT_BINARY_DIR}/bare-codes.checked)
