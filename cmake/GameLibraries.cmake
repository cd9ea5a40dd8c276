# The game is built as one static library per subsystem, linked in the order
# they are declared. A library may include the engine layer, its own headers
# and the headers of the libraries it names in DEPS, which must be declared
# before it, so the include graph between game libraries has no cycles. An
# include that breaks the rule stops the configure step, naming the file.
#
#   sandbox_game_library(NAME spawner DEPS services ai player)
#
# A subsystem folder may be split in two layers: FILES names (without
# extension) the classes of the folder that form this library; a library
# without FILES takes every file of FOLDER (default NAME) not taken before.

function(sandbox_game_library)
  cmake_parse_arguments(L "" "NAME;FOLDER" "DEPS;FILES" ${ARGN})
  if(NOT L_FOLDER)
    set(L_FOLDER ${L_NAME})
  endif()
  set(dir ${CMAKE_SOURCE_DIR}/src/${L_FOLDER})
  foreach(dep ${L_DEPS})
    if(NOT TARGET game_${dep})
      message(FATAL_ERROR "game library ${L_NAME} depends on ${dep}, which is not declared before it")
    endif()
  endforeach()

  if(L_FILES)
    set(files "")
    foreach(f ${L_FILES})
      foreach(ext h cpp)
        if(EXISTS ${dir}/${f}.${ext})
          list(APPEND files ${dir}/${f}.${ext})
        endif()
      endforeach()
    endforeach()
  else()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
    get_property(taken GLOBAL PROPERTY SANDBOX_GAME_TAKEN)
    if(taken)
      list(REMOVE_ITEM files ${taken})
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY SANDBOX_GAME_TAKEN ${files})

  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    add_library(game_${L_NAME} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(game_${L_NAME} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_link_libraries(game_${L_NAME} ${scope} platform)
  foreach(dep ${L_DEPS})
    target_link_libraries(game_${L_NAME} ${scope} game_${dep})
  endforeach()

  # Which library owns each header, for the include check of later libraries.
  foreach(file ${files})
    if(file MATCHES "\\.h$")
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${file})
      string(MAKE_C_IDENTIFIER "${rel}" key)
      set_property(GLOBAL PROPERTY SANDBOX_GAME_OWNER_${key} ${L_NAME})
    endif()
  endforeach()

  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    get_filename_component(filedir ${file} DIRECTORY)
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      if(header MATCHES "^platform/")
        continue()
      endif()
      # A bare name is a header beside the including file.
      if(NOT header MATCHES "/")
        file(RELATIVE_PATH header ${CMAKE_SOURCE_DIR}/src ${filedir}/${header})
      endif()
      string(MAKE_C_IDENTIFIER "${header}" key)
      get_property(owner GLOBAL PROPERTY SANDBOX_GAME_OWNER_${key})
      file(RELATIVE_PATH relfile ${CMAKE_SOURCE_DIR} ${file})
      if(NOT owner)
        message(FATAL_ERROR "${relfile}: includes ${header}, which belongs to no game library declared before "
          "${L_NAME} (a layer above it, or a missing file)")
      endif()
      if(NOT owner STREQUAL L_NAME AND NOT owner IN_LIST L_DEPS)
        message(FATAL_ERROR "${relfile}: includes ${header} of the ${owner} library, which ${L_NAME} does not "
          "depend on; declare the dependency in CMakeLists.txt if it is sound, or reach it through a lower layer")
      endif()
    endforeach()
  endforeach()
endfunction()
