# Where the programs go when installed, and the package for the platform they
# were built for: a ZIP with a README for Windows users, a tarball and a Debian
# package elsewhere, laid out as GNU's install directories say, each with the
# licence.
include(GNUInstallDirs)

set(RESIST_MAINTAINER "resist developers <resist@example.org>"
  CACHE STRING "The maintainer named in the Debian package and its changelog")

if(WIN32)
  # Windows users unpack the ZIP anywhere, into a folder of its own: the
  # programs, a short guide (UTF-8 with a byte order mark, which Notepad reads
  # as such on every Windows), the licence, and a notice of what the programs
  # hold besides their own code, all with Windows line ends.
  install(TARGETS ${RESIST_PROGRAMS} RUNTIME DESTINATION .)
  configure_file(packaging/windows/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(packaging/windows/NOTICE.txt NOTICE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/NOTICE.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
    DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  install(TARGETS ${RESIST_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Stripped, the programs keep no .comment either (the compilers' names and
  # versions), as Debian's dh_strip leaves none. Their folder is the prefix's
  # at install time, or one of its own that the packager named whole.
  if(CMAKE_OBJCOPY)
    set(program_files)
    foreach(program IN LISTS RESIST_PROGRAMS)
      string(APPEND program_files " $<TARGET_FILE_NAME:${program}>")
    endforeach()
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      set(bindir \"${CMAKE_INSTALL_BINDIR}\")
      if(NOT IS_ABSOLUTE \"\${bindir}\")
        set(bindir \"\${CMAKE_INSTALL_PREFIX}/\${bindir}\")
      endif()
      foreach(program ${program_files})
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${bindir}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
  endif()

  # The manual page as written, with each other program's a link to resist's,
  # and the licence and the changelog by their own names: each distribution
  # compresses and names them its own way (the Debian package below).
  set(man ${PROJECT_BINARY_DIR}/man)
  configure_file(packaging/resist.1 ${man}/resist.1 @ONLY)
  set(man_pages)
  foreach(program IN LISTS RESIST_PROGRAMS)
    if(NOT program STREQUAL "resist")
      file(CREATE_LINK resist.1 ${man}/${program}.1 SYMBOLIC)
    endif()
    list(APPEND man_pages ${man}/${program}.1)
  endforeach()
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # A Debian package only where it can be made whole: on Linux, with dpkg,
  # which names its architecture, and dpkg-shlibdeps, which computes what it
  # depends on; a build for another machine than this one's makes none.
  set(CPACK_GENERATOR TGZ)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    find_program(RESIST_DPKG dpkg)
    find_program(RESIST_DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(RESIST_DPKG AND RESIST_DPKG_SHLIBDEPS)
      execute_process(COMMAND ${RESIST_DPKG} --print-architecture
        OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      list(APPEND CPACK_GENERATOR DEB)
    else()
      message(STATUS "No Debian package: it needs dpkg and dpkg-shlibdeps (Debian's dpkg-dev), which are not "
        "here; cpack makes the tarball alone")
    endif()
  endif()
  # Folders named whole (as Nix and Guix name them) are staged as such.
  foreach(folder IN ITEMS BINDIR MANDIR DOCDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${folder}}")
      set(CPACK_SET_DESTDIR ON)
    endif()
  endforeach()
endif()

string(TOLOWER "${CMAKE_SYSTEM_NAME}" system)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${system}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[
An interactive calculator for a game character's status-ailment resistance.
For a resistance value from 1 to 500 it tells how much shorter status ailments
last, the run of values with the same reduction and where the next level
begins; then it adds amounts and tells the new sum and the relative change.
It speaks Korean, in the encoding of the terminal; to pipes and files resist
writes CP949 (the Korean Windows code page) and resist-utf8 UTF-8.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Beside each package, its SHA-256 for those who download it.
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RESIST_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian ships programs linked dynamically, with what they need computed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The changelog as Debian has it, made from ours, for the Debian package.
set(debian_changelog ${PROJECT_BINARY_DIR}/debian/changelog)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/debian)
execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/changelog.py debian
    ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_NAME} ${RESIST_MAINTAINER} ${debian_changelog}
  COMMAND_ERROR_IS_FATAL ANY)

# Every file in a package carries one time, so that two builds of one source
# give the same bytes: SOURCE_DATE_EPOCH where the builder sets it, else the
# day of the changelog's newest entry, which a checkout and an exported copy of
# the source share (the history around the source may be another project's).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(RESIST_SOURCE_DATE $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/changelog.py date
      ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    OUTPUT_VARIABLE RESIST_SOURCE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()

# No package_source target: CPack's source package takes every file of the
# source folder but those it is told to leave, build folders and all. The source
# of a release is what git keeps at its tag (git archive, in the README); CMake
# makes the target only for a source configuration of this name.
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackSourceConfig-unused.cmake)
file(REMOVE ${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake)  # an earlier configure's

# What CPack's scripts (cmake/cpack_*.cmake) need of this build.
set(CPACK_RESIST_SOURCE_DATE ${RESIST_SOURCE_DATE})
set(CPACK_RESIST_PYTHON ${Python3_EXECUTABLE})
set(CPACK_RESIST_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_RESIST_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_RESIST_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_RESIST_DEBIAN_CHANGELOG ${debian_changelog})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_stage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_normalize.cmake)

include(CPack)
