# Helpers shared by every target of our own: warnings, include roots and the
# one-library-per-folder layout.

# Engine headers are included as "eng/<area>/<file>.hpp". The include root holds
# only a link to engine/, so engine code cannot reach the game's sources.
set(QUILLMERE_ENGINE_INCLUDE "${CMAKE_BINARY_DIR}/engine_include")
file(MAKE_DIRECTORY "${QUILLMERE_ENGINE_INCLUDE}")
if(NOT EXISTS "${QUILLMERE_ENGINE_INCLUDE}/eng")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/engine" "${QUILLMERE_ENGINE_INCLUDE}/eng" SYMBOLIC)
endif()

function(quillmere_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # Under the sanitizers' instrumentation GCC 12 reports moves of fully initialised variants as
  # maybe uninitialised; the release build keeps that check.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# eng_library(<area> [SOURCES ...] DEPS ...): the engine library engine/<area>,
# target eng_<area>, alias eng::<area>. Without SOURCES every .cpp of the
# folder is taken.
function(eng_library area)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  set(target eng_${area})
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${QUILLMERE_ENGINE_INCLUDE}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    quillmere_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${QUILLMERE_ENGINE_INCLUDE}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  add_library(eng::${area} ALIAS ${target})
  set_property(GLOBAL APPEND PROPERTY ENG_LIBRARIES ${target})
endfunction()

# quillmere_module(<name> [SOURCES ...] DEPS ...): the game module src/<name>,
# target quillmere_<name>, alias quillmere::<name>. Headers are included as
# "<name>/<file>.hpp". Without SOURCES every .cpp of the folder is taken.
function(quillmere_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    list(FILTER ARG_SOURCES EXCLUDE REGEX "/main\\.cpp$")
  endif()
  quillmere_check_layers(${name} "${ARG_DEPS}")
  set(target quillmere_${name})
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    quillmere_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  add_library(quillmere::${name} ALIAS ${target})
  set_property(GLOBAL APPEND PROPERTY QUILLMERE_MODULES ${target})
endfunction()

# Stops the configure step when a module names a game module that stands later in the layer
# order of src/CMakeLists.txt (or none at all), or includes another module's header without
# naming it: a module may depend only on the modules listed before it.
function(quillmere_check_layers name deps)
  get_property(order GLOBAL PROPERTY QUILLMERE_LAYER_ORDER)
  list(FIND order ${name} own)
  if(own EQUAL -1)
    message(FATAL_ERROR "src/${name} is not listed in the layer order of src/CMakeLists.txt")
  endif()
  set(named "")
  foreach(dep ${deps})
    if(dep MATCHES "^quillmere::(.+)$")
      set(other ${CMAKE_MATCH_1})
      list(FIND order ${other} at)
      if(at EQUAL -1)
        message(FATAL_ERROR "module ${name} depends on ${dep}, which is no module of src/")
      elseif(NOT at LESS own)
        message(FATAL_ERROR "module ${name} depends on ${dep}, which stands later in the layer "
                            "order of src/CMakeLists.txt: a module may depend only on modules "
                            "listed before it")
      endif()
      list(APPEND named ${other})
    endif()
  endforeach()
  file(GLOB files "${PROJECT_SOURCE_DIR}/src/${name}/*.hpp" "${PROJECT_SOURCE_DIR}/src/${name}/*.cpp")
  foreach(file ${files})
    file(STRINGS "${file}" includes REGEX "^#include \"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" other "${line}")
      # Only game modules are checked: other include roots (the tools' generated code) are
      # ordinary link dependencies.
      list(FIND order ${other} is_module)
      if(NOT other STREQUAL name AND NOT is_module EQUAL -1)
        list(FIND named ${other} at)
        if(at EQUAL -1)
          message(FATAL_ERROR "${file} includes a header of module ${other}, which module "
                              "${name} does not name among its dependencies")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# Adds every immediate subfolder of the current source folder that has a
# CMakeLists.txt, in name order.
function(quillmere_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()
