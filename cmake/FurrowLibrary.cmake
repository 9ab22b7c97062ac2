# furrow_library(<target> FOLDER <folder> SOURCES <files...> [PUBLIC <libs...>] [PRIVATE <libs...>])
#
# One static library per layer of the runtime and per game folder. Its headers are included as
# "<folder>/Name.h", and only by targets that link it: the library's include root is a folder
# of its own in the build tree holding a link to the source folder, so including a header of a
# layer that is not linked fails to compile. PUBLIC lists the layers its headers use, PRIVATE
# the ones only its sources use.
function(furrow_library target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "FOLDER" "SOURCES;PUBLIC;PRIVATE")
  if(NOT ARG_FOLDER OR NOT ARG_SOURCES)
    message(FATAL_ERROR "furrow_library(${target}): FOLDER and SOURCES are required")
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  set(root "${PROJECT_BINARY_DIR}/include/${target}")
  set(link "${root}/${ARG_FOLDER}")
  get_filename_component(parent "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT IS_SYMLINK "${link}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${link}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
  target_link_libraries(${target} PUBLIC furrow_warnings ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()
