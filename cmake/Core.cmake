# The subsystem folders form three libraries, so that the linker holds the layers as the
# includes do (cmake/Layers.cmake):
#   plenvio_model    core, objects, scheduling and execution, without their screens/ folders:
#                    the records, the store, the indexes, the run engine and the analysis;
#   plenvio_screens  every other subsystem folder and those screens/ folders, over the model.
#   plenvio_legacy_cards  the cards no screen opens (inspector/legacy/), over the screens:
#                    linked only by the tests that drive them, never by the application.
# A program of the model alone links plenvio_model (tests/core/ModelAloneTest.cpp does), so a
# model symbol that names screen code fails to link. plenvio_core is model and screens, for
# the programs that run the whole application.
set(PLENVIO_MODEL_FOLDERS core objects scheduling execution)
plenvio_glob(MODEL_SOURCES ${PLENVIO_MODEL_FOLDERS})
list(FILTER MODEL_SOURCES EXCLUDE REGEX "/screens/")
plenvio_glob(SCREENS_SOURCES ${PLENVIO_SUBSYSTEMS})
list(REMOVE_ITEM SCREENS_SOURCES ${MODEL_SOURCES})
plenvio_glob(LEGACY_CARD_SOURCES inspector/legacy)
list(REMOVE_ITEM SCREENS_SOURCES ${LEGACY_CARD_SOURCES})

add_library(plenvio_model STATIC ${MODEL_SOURCES})
target_precompile_headers(plenvio_model PRIVATE ${PLENVIO_PCH_HEADERS})
plenvio_unity(plenvio_model)
target_include_directories(plenvio_model PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(plenvio_model PUBLIC platform PkgConfig::POLYCLIPPING)

add_library(plenvio_screens STATIC ${SCREENS_SOURCES})
target_precompile_headers(plenvio_screens REUSE_FROM plenvio_model)
plenvio_unity(plenvio_screens)
target_link_libraries(plenvio_screens PUBLIC plenvio_model PkgConfig::MINIZIP nlohmann_json::nlohmann_json)

add_library(plenvio_core INTERFACE)
target_link_libraries(plenvio_core INTERFACE plenvio_screens plenvio_model)

add_library(plenvio_legacy_cards STATIC ${LEGACY_CARD_SOURCES})
target_precompile_headers(plenvio_legacy_cards REUSE_FROM plenvio_model)
plenvio_unity(plenvio_legacy_cards)
target_link_libraries(plenvio_legacy_cards PUBLIC plenvio_screens)
