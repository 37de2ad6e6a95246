# Unity builds: each folder's sources are compiled in batches, one translation unit a batch.
# Most of a unit's cost is the headers and the inline and template code they bring, which a
# batch pays once instead of once a file.
#
# CMake's own UNITY_BUILD writes absolute paths into its batch files, so a clone in another
# folder never hits the compiler cache. These batch files include their sources by a path
# relative to themselves: the same commit gives the same batch files in every clone.
#
# Batches are made per source folder, in name order, so a change to one file recompiles its
# batch only. Files with their own compile definitions, or marked PLENVIO_NO_UNITY, are
# compiled alone. PLENVIO_UNITY=OFF compiles every file alone (for tools that read
# compile_commands.json file by file).
#
# Batch size, measured by compiling a folder's batches of one size on one core while those of
# the other size compiled on a second, the same moment: 16 took 17% fewer CPU-seconds than 8
# over eight folders (model core, inspector, Gantt and navigation screens, core, canvas and
# foundation tests; management even). 32 was no better (tests and Gantt cost more, the
# model's core and the inspector less). Folders in PLENVIO_UNITY_SMALL_FOLDERS cost more in
# batches of 16 (exchange: 15%, its JSON and archive code in one unit) and keep
# PLENVIO_UNITY_SMALL_BATCH.
option(PLENVIO_UNITY "Compile each folder's sources in batches" ON)
set(PLENVIO_UNITY_BATCH 16 CACHE STRING "Sources in one unity batch")
set(PLENVIO_UNITY_SMALL_BATCH 8 CACHE STRING "Sources in one unity batch of the folders below")
set(PLENVIO_UNITY_SMALL_FOLDERS exchange CACHE STRING "Folders compiled in smaller batches")

function(plenvio_unity target)
  if(NOT PLENVIO_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(unity_dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${target})
  set(groups)
  foreach(src ${sources})
    if(NOT src MATCHES "\\.(cpp|cc)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${src})
      set(src ${target_dir}/${src})
    endif()
    get_source_file_property(defs ${src} COMPILE_DEFINITIONS)
    get_source_file_property(alone ${src} PLENVIO_NO_UNITY)
    if(defs OR alone)
      continue()
    endif()
    get_filename_component(dir ${src} DIRECTORY)
    file(RELATIVE_PATH key ${PROJECT_SOURCE_DIR} ${dir})
    string(MAKE_C_IDENTIFIER "g_${key}" group)
    if(NOT group IN_LIST groups)
      list(APPEND groups ${group})
      set(${group}_files)
      set(${group}_name ${key})
    endif()
    list(APPEND ${group}_files ${src})
  endforeach()

  set(batches)
  foreach(group ${groups})
    set(files ${${group}_files})
    list(LENGTH files count)
    if(count LESS 2)
      continue()
    endif()
    list(SORT files)
    string(MAKE_C_IDENTIFIER "${${group}_name}" stem)
    set(batch_size ${PLENVIO_UNITY_BATCH})
    if(${group}_name IN_LIST PLENVIO_UNITY_SMALL_FOLDERS)
      set(batch_size ${PLENVIO_UNITY_SMALL_BATCH})
    endif()
    set(index 0)
    set(in_batch 0)
    set(content "")
    foreach(src ${files})
      file(RELATIVE_PATH rel ${unity_dir} ${src})
      string(APPEND content "#include \"${rel}\"\n")
      math(EXPR in_batch "${in_batch} + 1")
      if(in_batch EQUAL batch_size)
        list(APPEND batches ${unity_dir}/${stem}_${index}.cpp)
        file(CONFIGURE OUTPUT ${unity_dir}/${stem}_${index}.cpp CONTENT "${content}")
        math(EXPR index "${index} + 1")
        set(in_batch 0)
        set(content "")
      endif()
    endforeach()
    if(in_batch GREATER 0)
      list(APPEND batches ${unity_dir}/${stem}_${index}.cpp)
      file(CONFIGURE OUTPUT ${unity_dir}/${stem}_${index}.cpp CONTENT "${content}")
    endif()
    # The files stay in the target (for editors) but are compiled through their batch.
    set_source_files_properties(${files} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  target_sources(${target} PRIVATE ${batches})
  # Inside a batch every file is an included one, and this warning fires for any type of an
  # anonymous namespace used by a class in an included file (a test fixture's test classes).
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
