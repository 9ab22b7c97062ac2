# The browser build's outside libraries, under the names the desktop build's find_package and
# pkg_check_modules give them, so that every layer links the same names on both. scripts/web-setup
# builds them from Debian's source packages into FURROW_WEB_DEPS; emscripten brings OpenAL and
# WebGL itself.
set(FURROW_WEB_DEPS "$ENV{FURROW_WEB_DEPS}" CACHE PATH "The folder scripts/web-setup builds into")
if(NOT FURROW_WEB_DEPS)
  set(FURROW_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps" CACHE PATH "" FORCE)
endif()
if(NOT EXISTS "${FURROW_WEB_DEPS}/stamp")
  message(FATAL_ERROR "No browser libraries in ${FURROW_WEB_DEPS}: run scripts/web-setup first")
endif()
set(deps "${FURROW_WEB_DEPS}")

# furrow_web_library(<name> [INCLUDE dirs...] [LIBS files or flags...])
function(furrow_web_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "INCLUDE;LIBS")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDE)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDE}")
  endif()
  if(ARG_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
  endif()
endfunction()

furrow_web_library(SQLite::SQLite3 INCLUDE "${deps}/include/sqlite" LIBS "${deps}/lib/libsqlite3.a")
furrow_web_library(glm::glm INCLUDE "${deps}/include/headers")
furrow_web_library(nlohmann_json::nlohmann_json INCLUDE "${deps}/include/headers")
# The game runs on the browser's one thread.
furrow_web_library(Threads::Threads)
furrow_web_library(PkgConfig::BULLET INCLUDE "${deps}/include/bullet"
  LIBS "${deps}/lib/libBulletDynamics.a" "${deps}/lib/libBulletCollision.a" "${deps}/lib/libLinearMath.a")
furrow_web_library(PkgConfig::STB INCLUDE "${deps}/include/headers/stb" "${deps}/include/headers"
  LIBS "${deps}/lib/libstb.a")
furrow_web_library(PkgConfig::IMGUI INCLUDE "${deps}/include/imgui" "${deps}/include/headers/stb"
  LIBS "${deps}/lib/libimgui.a" "${deps}/lib/libstb.a")
# Emscripten's own OpenAL, on Web Audio.
# Emscripten's own OpenAL, on Web Audio.
furrow_web_library(PkgConfig::OPENAL INCLUDE "${EMSCRIPTEN_SYSROOT}/include/AL" LIBS "-lopenal")
# (Debian's imgui.pc brings stb's headers along.)
# WebGL 2 through emscripten; the renderer declares its entry points with Khronos' header.
furrow_web_library(OpenGL::GL INCLUDE "${deps}/include/khronos")
