# Finds terminfo, the database of terminals' control codes, as ncurses' libtinfo
# gives it: by pkg-config where the system describes it so (Debian, Fedora,
# Arch, Homebrew), else by term.h and the tinfo or ncurses library where the
# compiler looks (macOS keeps its ncurses there, with no pkg-config file).
#
#   Terminfo_USE_STATIC_LIBS  set: the static library
#   Terminfo_FOUND            whether it was found
#   Terminfo::Terminfo        the library to link
#
# CMAKE_DISABLE_FIND_PACKAGE_Terminfo builds as if it were not installed.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PC_Terminfo QUIET tinfo)
endif()

find_path(Terminfo_INCLUDE_DIR term.h HINTS ${PC_Terminfo_INCLUDE_DIRS})
if(Terminfo_USE_STATIC_LIBS)
  set(saved_suffixes ${CMAKE_FIND_LIBRARY_SUFFIXES})
  set(CMAKE_FIND_LIBRARY_SUFFIXES ${CMAKE_STATIC_LIBRARY_SUFFIX})
  find_library(Terminfo_STATIC_LIBRARY NAMES tinfo ncurses HINTS ${PC_Terminfo_LIBRARY_DIRS})
  set(CMAKE_FIND_LIBRARY_SUFFIXES ${saved_suffixes})
  set(Terminfo_LIBRARY ${Terminfo_STATIC_LIBRARY})
else()
  find_library(Terminfo_LIBRARY NAMES tinfo ncurses HINTS ${PC_Terminfo_LIBRARY_DIRS})
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Terminfo REQUIRED_VARS Terminfo_LIBRARY Terminfo_INCLUDE_DIR
  VERSION_VAR PC_Terminfo_VERSION)
mark_as_advanced(Terminfo_INCLUDE_DIR Terminfo_LIBRARY Terminfo_STATIC_LIBRARY)

if(Terminfo_FOUND AND NOT TARGET Terminfo::Terminfo)
  add_library(Terminfo::Terminfo UNKNOWN IMPORTED)
  set_target_properties(Terminfo::Terminfo PROPERTIES
    IMPORTED_LOCATION ${Terminfo_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES ${Terminfo_INCLUDE_DIR})
endif()
