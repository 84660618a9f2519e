# Every dependency is a Debian package installed by scripts/setup.sh.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(spdlog REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm REQUIRED)
# glTF models: the window reads them; headless runs link the library but never call it.
find_package(TinyGLTF REQUIRED)

pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
add_library(ih::bullet INTERFACE IMPORTED)
target_link_libraries(ih::bullet INTERFACE PkgConfig::BULLET)

pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
add_library(ih::libzip INTERFACE IMPORTED)
target_link_libraries(ih::libzip INTERFACE PkgConfig::LIBZIP)

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
add_library(ih::recast INTERFACE IMPORTED)
target_include_directories(ih::recast INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(ih::recast INTERFACE ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})

add_library(ih::deps_core INTERFACE IMPORTED)
target_link_libraries(ih::deps_core INTERFACE nlohmann_json::nlohmann_json spdlog::spdlog glm::glm)
target_compile_definitions(ih::deps_core INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

if(IRONHAWK_TESTS)
  find_package(GTest REQUIRED)
  # The test servers: Debian's cpp-httplib is a shared library; its pkg-config file carries
  # the defines it was built with, so the header matches it.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(IRONHAWK_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The window build (`ironhawk play`): SDL2, OpenGL through the vendor-neutral libOpenGL, Dear
# ImGui (Debian ships its SDL2 and OpenGL3 backends as sources only), OpenAL and libsndfile for
# sound. All optional: without them the rest builds and `play` says what is missing. Nothing
# here needs a display; only running a window does.
pkg_check_modules(SDL2 QUIET IMPORTED_TARGET sdl2)
pkg_check_modules(IMGUI QUIET IMPORTED_TARGET imgui)
pkg_check_modules(OPENAL QUIET IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE QUIET IMPORTED_TARGET sndfile)
find_package(OpenGL QUIET COMPONENTS OpenGL)
set(IRONHAWK_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends CACHE PATH
    "Folder with imgui_impl_sdl.cpp and imgui_impl_opengl3.cpp")
set(IRONHAWK_PLAY OFF)
if(SDL2_FOUND AND IMGUI_FOUND AND TARGET OpenGL::OpenGL
   AND EXISTS ${IRONHAWK_IMGUI_BACKENDS}/imgui_impl_sdl.cpp
   AND EXISTS ${IRONHAWK_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp)
  set(IRONHAWK_PLAY ON)
else()
  message(STATUS "ironhawk play: off (needs libsdl2-dev, libimgui-dev, libgl-dev)")
endif()
set(IRONHAWK_PLAY_AUDIO OFF)
if(OPENAL_FOUND AND SNDFILE_FOUND)
  set(IRONHAWK_PLAY_AUDIO ON)
endif()
