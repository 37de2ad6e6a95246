# Paths named in comments (see .ci/comment-paths): every build checks that each still exists,
# and a comment naming a moved or deleted file fails the build with its FILE:LINE. The check
# runs again only when a source, a CMake file or the Makefile changes.
set(commented_files)
foreach(dir platform ${PLENVIO_SUBSYSTEMS} app widget tests bench resources cmake)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.hpp ${PROJECT_SOURCE_DIR}/${dir}/*.cpp
    ${PROJECT_SOURCE_DIR}/${dir}/*.c ${PROJECT_SOURCE_DIR}/${dir}/*.cmake ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
  list(APPEND commented_files ${found})
endforeach()
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/comment-paths.checked
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/.ci/comment-paths --root ${PROJECT_SOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/comment-paths.checked
  DEPENDS ${PROJECT_SOURCE_DIR}/.ci/comment-paths ${commented_files} ${PROJECT_SOURCE_DIR}/Makefile
          ${PROJECT_SOURCE_DIR}/CMakeLists.txt ${PROJECT_SOURCE_DIR}/.ci/run ${PROJECT_SOURCE_DIR}/.ci/layers
          ${PROJECT_SOURCE_DIR}/.ci/bare-codes ${PROJECT_SOURCE_DIR}/.ci/change-marks
          ${PROJECT_SOURCE_DIR}/.ci/readme-functions ${PROJECT_SOURCE_DIR}/.ci/doc-shape
          ${PROJECT_SOURCE_DIR}/.ci/csource.py
  COMMENT "Checking that every path a comment names exists"
  VERBATIM)
add_custom_target(plenvio_comment_paths ALL DEPENDS ${PROJECT_BINARY_DIR}/comment-paths.checked)
