# Finds libedit, the BSD line editor: by pkg-config where the system describes
# it so (Debian, Fedora, Arch, Homebrew, Nix), else by its header and library
# where the compiler looks (macOS keeps its own there, with no pkg-config file).
#
#   LibEdit_USE_STATIC_LIBS  set: the static library, with what it needs
#   LibEdit_FOUND            whether it was found
#   LibEdit::LibEdit         the library to link
#
# CMAKE_DISABLE_FIND_PACKAGE_LibEdit builds as if it were not installed.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PC_LibEdit QUIET libedit)
endif()

find_path(LibEdit_INCLUDE_DIR histedit.h HINTS ${PC_LibEdit_INCLUDE_DIRS})
if(LibEdit_USE_STATIC_LIBS)
  set(saved_suffixes ${CMAKE_FIND_LIBRARY_SUFFIXES})
  set(CMAKE_FIND_LIBRARY_SUFFIXES ${CMAKE_STATIC_LIBRARY_SUFFIX})
  find_library(LibEdit_STATIC_LIBRARY edit HINTS ${PC_LibEdit_LIBRARY_DIRS})
  set(CMAKE_FIND_LIBRARY_SUFFIXES ${saved_suffixes})
  set(LibEdit_LIBRARY ${LibEdit_STATIC_LIBRARY})
else()
  find_library(LibEdit_LIBRARY edit HINTS ${PC_LibEdit_LIBRARY_DIRS})
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibEdit REQUIRED_VARS LibEdit_LIBRARY LibEdit_INCLUDE_DIR
  VERSION_VAR PC_LibEdit_VERSION)
mark_as_advanced(LibEdit_INCLUDE_DIR LibEdit_LIBRARY LibEdit_STATIC_LIBRARY)

if(LibEdit_FOUND AND NOT TARGET LibEdit::LibEdit)
  add_library(LibEdit::LibEdit UNKNOWN IMPORTED)
  set_target_properties(LibEdit::LibEdit PROPERTIES
    IMPORTED_LOCATION ${LibEdit_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES ${LibEdit_INCLUDE_DIR})
  if(LibEdit_USE_STATIC_LIBS)
    # A static library brings none of the libraries it needs: pkg-config
    # names them (the terminal database, libbsd).
    set(needed ${PC_LibEdit_STATIC_LIBRARIES})
    list(REMOVE_ITEM needed edit)
    set_target_properties(LibEdit::LibEdit PROPERTIES INTERFACE_LINK_LIBRARIES "${needed}")
  endif()
endif()
