# The layers (platform < model < screens < app, see .ci/layers): every build checks that no
# include points up one, and an include that does fails the build with its FILE:LINE; so does
# an include against the order of the model's folders beyond the ones counted there. The
# check runs again only when a source or header of the layered folders changes.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(layered_files)
foreach(dir platform ${PLENVIO_SUBSYSTEMS} app widget)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
  list(APPEND layered_files ${found})
endforeach()
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/layers.checked
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/.ci/layers --root ${PROJECT_SOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/layers.checked
  DEPENDS ${PROJECT_SOURCE_DIR}/.ci/layers ${layered_files}
  COMMENT "Checking that every include points down a layer"
  VERBATIM)
add_custom_target(plenvio_layers ALL DEPENDS ${PROJECT_BINARY_DIR}/layers.checked)
