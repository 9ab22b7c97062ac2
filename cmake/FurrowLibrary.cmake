# furrow_library(<target> FOLDER <folder> SOURCES <files...> [HEADERS <names...>]
#                [PRIVATE_HEADERS <names...>] [PUBLIC <libs...>] [PRIVATE <libs...>]
#                [HEADER_DEPS <libs...>])
#
# One static library per layer of the runtime and per game folder. Its headers are included as
# "<folder>/Name.h", and only by targets that link it: the library's include root is a folder
# of its own in the build tree holding a link to each public header, so including a header of a
# layer that is not linked fails to compile. The public headers are HEADERS when given (a folder
# shared by two libraries), otherwise every header of the folder but the PRIVATE_HEADERS, which
# only the library's own sources see. PUBLIC lists the layers its headers use, PRIVATE the ones
# only its sources use.
#
# With FURROW_HEADER_CHECK each public header is also compiled on its own against the library's
# public side only, so a header that leans on an include it does not make, or on a layer the
# library does not make public, fails in its own library rather than in some later user.
# HEADER_DEPS are what a header meant for a few chosen users needs and those users link
# themselves (Bullet, for the vehicle package's view of physics).
function(furrow_library target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "FOLDER"
                        "SOURCES;HEADERS;PRIVATE_HEADERS;PUBLIC;PRIVATE;HEADER_DEPS")
  if(NOT ARG_FOLDER OR NOT ARG_SOURCES)
    message(FATAL_ERROR "furrow_library(${target}): FOLDER and SOURCES are required")
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  set(here "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_HEADERS)
    set(headers ${ARG_HEADERS})
  else()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${here}" "${here}/*.h")
    foreach(name IN LISTS ARG_PRIVATE_HEADERS)
      if(NOT EXISTS "${here}/${name}")
        message(FATAL_ERROR "furrow_library(${target}): no private header ${name} in ${here}")
      endif()
    endforeach()
    if(ARG_PRIVATE_HEADERS)
      list(REMOVE_ITEM headers ${ARG_PRIVATE_HEADERS})
    endif()
  endif()

  set(root "${PROJECT_BINARY_DIR}/include/${target}")
  set(dir "${root}/${ARG_FOLDER}")
  # Build trees made before headers were linked one by one hold a link to the whole folder.
  if(IS_SYMLINK "${dir}")
    file(REMOVE "${dir}")
  endif()
  file(MAKE_DIRECTORY "${dir}")
  file(GLOB linked RELATIVE "${dir}" "${dir}/*")
  foreach(name IN LISTS linked)
    if(NOT name IN_LIST headers)
      file(REMOVE "${dir}/${name}")
    endif()
  endforeach()
  foreach(name IN LISTS headers)
    if(NOT EXISTS "${here}/${name}")
      message(FATAL_ERROR "furrow_library(${target}): no header ${name} in ${here}")
    endif()
    if(NOT IS_SYMLINK "${dir}/${name}")
      file(CREATE_LINK "${here}/${name}" "${dir}/${name}" SYMBOLIC)
    endif()
  endforeach()

  # The library's own sources see the whole folder, private headers included.
  set(own "${PROJECT_BINARY_DIR}/include-own/${target}/${ARG_FOLDER}")
  get_filename_component(parent "${own}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT IS_SYMLINK "${own}")
    file(CREATE_LINK "${here}" "${own}" SYMBOLIC)
  endif()

  target_include_directories(${target} PUBLIC "${root}" PRIVATE
                                               "${PROJECT_BINARY_DIR}/include-own/${target}")
  target_link_libraries(${target} PUBLIC furrow_warnings ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})

  if(FURROW_HEADER_CHECK AND headers)
    set(checks)
    foreach(name IN LISTS headers)
      string(REGEX REPLACE "\\.h$" ".cpp" check "${name}")
      set(check "${CMAKE_CURRENT_BINARY_DIR}/header-check/${target}/${check}")
      file(CONFIGURE OUTPUT "${check}" CONTENT "#include \"${ARG_FOLDER}/${name}\"\n")
      list(APPEND checks "${check}")
    endforeach()
    add_library(${target}_header_check OBJECT ${checks})
    target_link_libraries(${target}_header_check PRIVATE ${target} ${ARG_HEADER_DEPS})
  endif()
endfunction()
