# Where the programs go when installed, and the package for the platform they
# were built for: a ZIP with a README for Windows users, a tarball and a Debian
# package elsewhere, laid out as GNU's install directories say, each with the
# licence.
include(GNUInstallDirs)

set(RESIST_MAINTAINER "resist developers <resist@example.org>"
  CACHE STRING "The maintainer named in the Debian package and its changelog")

if(WIN32)
  # Windows users unpack the ZIP anywhere, into a folder of its own: the two
  # programs, a short guide (UTF-8 with a byte order mark, which Notepad reads
  # as such on every Windows), the licence, and a notice of what the programs
  # hold besides their own code, all with Windows line ends.
  install(TARGETS resist resist-utf8 RUNTIME DESTINATION .)
  configure_file(packaging/windows/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(packaging/windows/NOTICE.txt NOTICE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/NOTICE.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
    DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  install(TARGETS resist resist-utf8 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Stripped, the programs keep no .comment either (the compilers' names and
  # versions), as Debian's dh_strip leaves none.
  if(CMAKE_OBJCOPY)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      foreach(program $<TARGET_FILE_NAME:resist> $<TARGET_FILE_NAME:resist-utf8>)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
  endif()

  # The manual page and the changelog are installed gzipped without a name or a
  # time stamp (gzip -9n), as Debian has them; man reads them so everywhere.
  # resist-utf8's page is a link to resist's.
  find_program(RESIST_GZIP gzip REQUIRED)
  set(doc ${PROJECT_BINARY_DIR}/doc)
  configure_file(packaging/resist.1 ${doc}/resist.1 COPYONLY)
  configure_file(packaging/changelog ${doc}/changelog @ONLY)
  foreach(file IN ITEMS resist.1 changelog)
    add_custom_command(OUTPUT ${doc}/${file}.gz
      COMMAND ${RESIST_GZIP} -9nkf ${doc}/${file}
      DEPENDS ${doc}/${file}
      COMMENT "Compressing ${file}"
      VERBATIM)
  endforeach()
  add_custom_target(resist_docs ALL DEPENDS ${doc}/resist.1.gz ${doc}/changelog.gz)
  file(CREATE_LINK resist.1.gz ${doc}/resist-utf8.1.gz SYMBOLIC)
  install(FILES ${doc}/resist.1.gz ${doc}/resist-utf8.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

  set(CPACK_GENERATOR TGZ)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND CPACK_GENERATOR DEB)
  endif()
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

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RESIST_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian ships programs linked dynamically, with what they need computed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Every file in a package carries one time: SOURCE_DATE_EPOCH where the builder
# sets it, else the last commit's, else the changelog's, so that two builds of
# one source give the same bytes. CPack reads it as it packs.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(RESIST_SOURCE_DATE $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE RESIST_SOURCE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT RESIST_SOURCE_DATE MATCHES "^[0-9]+$")
    execute_process(COMMAND ${Python3_EXECUTABLE} -c [[
import email.utils, re, sys
entry = re.search(r"^ -- .*?  (.*)$", open(sys.argv[1], encoding="utf-8").read(), re.M)
print(int(email.utils.parsedate_to_datetime(entry.group(1)).timestamp()))]] ${PROJECT_SOURCE_DIR}/packaging/changelog
      OUTPUT_VARIABLE RESIST_SOURCE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
endif()
configure_file(cmake/cpack_project.cmake ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)

include(CPack)
