# The heavy headers every file includes, parsed once per target instead of once per file.
function(ironhawk_precompile target)
  target_precompile_headers(${target} PRIVATE
    <nlohmann/json.hpp> <spdlog/spdlog.h> <glm/glm.hpp> <glm/gtc/quaternion.hpp>
    <functional> <memory> <string> <unordered_map> <vector>)
endfunction()

# ironhawk_module(NAME [DIR dir] DEPS ...): a static library ih_NAME from every .cpp in its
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
    add_library(ih_${name} STATIC ${srcs})
    target_include_directories(ih_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(ih_${name} PUBLIC ${M_DEPS})
    ironhawk_precompile(ih_${name})
  else()
    add_library(ih_${name} INTERFACE)
    target_include_directories(ih_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(ih_${name} INTERFACE ${M_DEPS})
  endif()
endfunction()
