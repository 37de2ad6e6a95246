# Every header compiled alone (PLENVIO_HEADER_CHECK, on in the debug preset): one generated
# unit per header that includes it and nothing else, so a header that leans on what its
# includer happened to include first fails here, where the unity batches would hide it. Not
# part of `all`: a unit costs about a second of parsing, some minutes for every header, so
# `make test` compiles the units of the headers its work changed (.ci/changed-headers) and
# `make check-headers` all of them. Each unit is an object of its own, so ninja compiles
# again only those whose header or its includes changed, and the compiler cache serves a
# second clone.
option(PLENVIO_HEADER_CHECK "Compile every header alone" OFF)
if(NOT PLENVIO_HEADER_CHECK)
  return()
endif()

set(header_dirs platform ${PLENVIO_SUBSYSTEMS} app widget)
if(PLENVIO_TESTS)
  list(APPEND header_dirs tests)
endif()
set(header_units)
foreach(dir ${header_dirs})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  foreach(header ${found})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
    # The desktop window's headers need SDL, which only the application links.
    if(rel MATCHES "^platform/host/windowed/" AND NOT TARGET platform_windowed)
      continue()
    endif()
    set(unit ${PROJECT_BINARY_DIR}/headers/${rel}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${rel}\"\n")
    list(APPEND header_units ${unit})
  endforeach()
endforeach()

add_library(plenvio_headers OBJECT EXCLUDE_FROM_ALL ${header_units})
# The include folders and definitions of what the headers use; nothing is linked.
target_link_libraries(plenvio_headers PRIVATE plenvio_core)
if(TARGET platform_windowed)
  target_link_libraries(plenvio_headers PRIVATE PkgConfig::SDL2)
endif()
if(PLENVIO_TESTS)
  target_link_libraries(plenvio_headers PRIVATE GTest::gtest GTest::gmock PkgConfig::LIBXML2)
endif()
# Only whether each header compiles counts: no sanitizers, no optimisation, no debug
# information, so a unit costs little more than reading its header's includes.
set(header_options -Wall -Wextra -Wno-unused-parameter -O0 -g0)
if(PLENVIO_WERROR)
  list(APPEND header_options -Werror)
endif()
set_property(TARGET plenvio_headers PROPERTY COMPILE_OPTIONS ${header_options})
