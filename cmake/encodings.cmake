# The encodings as encodings.def declares them: RESIST_ENCODINGS lists their
# names in its order, RESIST_PROGRAMS their programs in the same order, and
# RESIST_ENCODING_<name>_CODEC, _PROGRAM and _DESCRIPTION hold the rest of each
# line (the character sets are the C++ side's alone). A line this cannot read
# stops the configure, so that CMake and C++ never read two lists.
set(declarations ${PROJECT_SOURCE_DIR}/encodings.def)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${declarations})
file(STRINGS ${declarations} lines ENCODING UTF-8)
set(RESIST_ENCODINGS)
set(RESIST_PROGRAMS)
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES "^//")
    continue()
  endif()
  if(NOT line MATCHES "^RESIST_ENCODING\\(([a-z0-9_]+), *\"([^\"]+)\", *\"([^\"]+)\", *\"[^\"]+\", *\"([^\"]+)\"\\)$")
    message(FATAL_ERROR "encodings.def: not a line of the list: ${line}")
  endif()
  list(APPEND RESIST_ENCODINGS ${CMAKE_MATCH_1})
  list(APPEND RESIST_PROGRAMS ${CMAKE_MATCH_3})
  set(RESIST_ENCODING_${CMAKE_MATCH_1}_CODEC ${CMAKE_MATCH_2})
  set(RESIST_ENCODING_${CMAKE_MATCH_1}_PROGRAM ${CMAKE_MATCH_3})
  set(RESIST_ENCODING_${CMAKE_MATCH_1}_DESCRIPTION ${CMAKE_MATCH_4})
endforeach()
