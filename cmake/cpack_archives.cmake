# Run by CPack on each package it has made, before it copies it out. CPack
# writes a tarball's or a ZIP's entries in the order the file system lists them,
# owned by the one who packs (before CMake 4.3), and a ZIP's times in the time
# zone of the one who packs: each is written again, sorted, owned by root and
# timed in UTC. The Debian package's own writer does all of that already.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "[.](tar[.]gz|zip)$")
    execute_process(COMMAND ${CPACK_RESIST_PYTHON} ${CPACK_RESIST_SOURCE_DIR}/cmake/archive_as_root.py ${package}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
