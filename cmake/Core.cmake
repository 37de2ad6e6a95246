# All subsystem folders form one library, plenvio_core: the model (core, objects, scheduling,
# execution) and the screens over it. Their includes point one way only, down, which the
# layers check (cmake/Layers.cmake) holds at every build.
plenvio_glob(CORE_SOURCES ${PLENVIO_SUBSYSTEMS})
if(CORE_SOURCES)
  add_library(plenvio_core STATIC ${CORE_SOURCES})
  target_precompile_headers(plenvio_core PRIVATE ${PLENVIO_PCH_HEADERS})
  plenvio_unity(plenvio_core)
  set(PLENVIO_CORE_SCOPE PUBLIC)
else()
  add_library(plenvio_core INTERFACE)
  set(PLENVIO_CORE_SCOPE INTERFACE)
endif()
target_include_directories(plenvio_core ${PLENVIO_CORE_SCOPE} ${PROJECT_SOURCE_DIR})
target_link_libraries(plenvio_core ${PLENVIO_CORE_SCOPE} platform PkgConfig::MINIZIP
  PkgConfig::POLYCLIPPING nlohmann_json::nlohmann_json)
