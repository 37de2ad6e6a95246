# Sources are collected per folder, so adding a file needs no edit here.
function(plenvio_glob out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Subsystem folders, each built into plenvio_core and tested by its own executable.
set(PLENVIO_SUBSYSTEMS core objects canvas scheduling execution inspector gantt reports
    exchange navigation management)

set(PLENVIO_PCH_HEADERS <algorithm> <atomic> <cmath> <cstdint> <functional> <map>
    <memory> <mutex> <optional> <set> <string> <string_view> <unordered_map> <vector>)
