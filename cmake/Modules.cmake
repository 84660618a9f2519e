# The heavy headers every file includes, parsed once instead of once per file. All libraries
# share one precompiled header and all test programs another (with GoogleTest): with debug
# info one is ~150 MB, too much to keep one per target on a small disk. Targets built with
# other macros (SDL's -D_REENTRANT) name their own GROUP.
function(ironhawk_precompile target)
  cmake_parse_arguments(P "TEST" "GROUP" "" ${ARGN})
  set(owner_property IRONHAWK_PCH_OWNER_${P_TEST}_${P_GROUP})
  get_property(owner GLOBAL PROPERTY ${owner_property})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    return()
  endif()
  set_property(GLOBAL PROPERTY ${owner_property} ${target})
  target_precompile_headers(${target} PRIVATE
    <nlohmann/json.hpp> <spdlog/spdlog.h> <glm/glm.hpp> <glm/gtc/quaternion.hpp>
    <functional> <memory> <string> <unordered_map> <vector>)
  if(P_TEST)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  endif()
endfunction()

# ironhawk_module(NAME [DIR dir] DEPS ...): a library (static unless BUILD_SHARED_LIBS) ih_NAME from every .cpp in its
# folder (src/engine/NAME for engine modules, src/NAME for the game), so adding a file needs
# no edit here. A module without sources yet is an interface library.
function(ironhawk_module name)
  cmake_parse_arguments(M "" "DIR" "DEPS" ${ARGN})
  if(NOT M_DIR)
    if(EXISTS ${PROJECT_SOURCE_DIR}/src/engine/${name})
      set(M_DIR src/engine/${name})
    else()
      set(M_DIR src/${name})
    endif()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${M_DIR}/*.cpp)
  if(srcs)
    add_library(ih_${name} ${srcs})
    target_include_directories(ih_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(ih_${name} PUBLIC ${M_DEPS})
    # No per-library export macro: it would differ between targets sharing one header.
    set_target_properties(ih_${name} PROPERTIES DEFINE_SYMBOL "")
    ironhawk_precompile(ih_${name})
  else()
    add_library(ih_${name} INTERFACE)
    target_include_directories(ih_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(ih_${name} INTERFACE ${M_DEPS})
  endif()
endfunction()
