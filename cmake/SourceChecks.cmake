# Checks of the product's own sources (.ci/bare-codes, .ci/change-marks, .ci/readme-functions):
# every build runs each again when a source or header of the product (or a further file given
# after the comment) changes, and a finding fails the build with its FILE:LINE.
function(plenvio_source_check name comment)
  set(checked_files)
  foreach(dir platform ${PLENVIO_SUBSYSTEMS} app widget resources)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.hpp ${PROJECT_SOURCE_DIR}/${dir}/*.cpp
      ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND checked_files ${found})
  endforeach()
  string(REPLACE "-" "_" target ${name})
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/${name}.checked
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/.ci/${name} --root ${PROJECT_SOURCE_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/${name}.checked
    DEPENDS ${PROJECT_SOURCE_DIR}/.ci/${name} ${PROJECT_SOURCE_DIR}/.ci/csource.py ${checked_files} ${ARGN}
    COMMENT "${comment}"
    VERBATIM)
  add_custom_target(plenvio_${target} ALL DEPENDS ${PROJECT_BINARY_DIR}/${name}.checked)
endfunction()

# No mode, type, kind, state, unit, level, policy or section compared as a bare number.
plenvio_source_check(bare-codes "Checking that no mode, type or state is compared as a bare number")
# A record's need-save flag written only by its change bookkeeping, first state and save.
plenvio_source_check(change-marks "Checking that the need-save flag is written only where changes are marked")
# Every function the README or a file of docs/ places in a file defined in that file.
file(GLOB plenvio_documents CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
plenvio_source_check(readme-functions "Checking that the functions of the README and docs/ are where they say"
  ${PROJECT_SOURCE_DIR}/README.md ${plenvio_documents})
