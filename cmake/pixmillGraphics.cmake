# pixmill_add_graphics(TARGET <target> INPUT <picture> FORMAT <format> KIND <kind>
#                      OUTPUT <file> [NAME <data name>] [MASK <picture>] [EDITS <op>...]
#                      [SIDE_FILES <file>...] [OPTIONS <argument>...])
#
# Adds the conversion of one picture to the build: a custom command running
# `pixmill-cli convert` with a dependency file, so that the picture, its mask and the
# converter are the command's dependencies. A build after nothing changed runs nothing;
# touching one picture converts that picture again and nothing else.
#
# INPUT and MASK are relative to the current source folder, OUTPUT and SIDE_FILES to the
# current build folder. SIDE_FILES names the files the format writes beside OUTPUT
# (".pal", ".dat" ...), so that the build knows them as outputs too. The files become
# sources of TARGET: a library or program compiles C outputs; a custom target of that name
# (built by default) is made when none exists. OPTIONS are more arguments of convert
# (--quiet, --force ...).
function(pixmill_add_graphics)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "TARGET;INPUT;FORMAT;KIND;OUTPUT;NAME;MASK"
                        "EDITS;SIDE_FILES;OPTIONS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "pixmill_add_graphics: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required IN ITEMS TARGET INPUT FORMAT KIND OUTPUT)
    if(NOT DEFINED ARG_${required} OR ARG_${required} STREQUAL "")
      message(FATAL_ERROR "pixmill_add_graphics: ${required} is required")
    endif()
  endforeach()

  get_filename_component(input "${ARG_INPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(output "${ARG_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  set(depends "${input}")
  set(arguments convert "${input}" -f "${ARG_FORMAT}" -k "${ARG_KIND}" -o "${output}")
  if(DEFINED ARG_NAME)
    list(APPEND arguments --name "${ARG_NAME}")
  endif()
  if(DEFINED ARG_MASK)
    get_filename_component(mask "${ARG_MASK}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND arguments --mask "${mask}")
    list(APPEND depends "${mask}")
  endif()
  foreach(edit IN LISTS ARG_EDITS)
    list(APPEND arguments --edit "${edit}")
  endforeach()
  set(sides "")
  foreach(side IN LISTS ARG_SIDE_FILES)
    get_filename_component(side "${side}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    list(APPEND sides "${side}")
  endforeach()

  get_filename_component(folder "${output}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  add_custom_command(OUTPUT "${output}" ${sides}
    COMMAND pixmill::pixmill-cli ${arguments} ${ARG_OPTIONS} --depfile "${output}.d"
    DEPENDS ${depends} $<TARGET_FILE:pixmill::pixmill-cli>
    DEPFILE "${output}.d"
    COMMENT "Converting ${ARG_INPUT}"
    VERBATIM)
  if(NOT TARGET ${ARG_TARGET})
    add_custom_target(${ARG_TARGET} ALL)
  endif()
  target_sources(${ARG_TARGET} PRIVATE "${output}" ${sides})
endfunction()
