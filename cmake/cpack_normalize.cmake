# Run by CPack on each package it has made, before it copies it out, so that
# the package is the same bytes whoever packs it: CPack (before 4.3) writes a
# tarball's or a ZIP's entries in the order the file system lists them and
# owned by the one who packs, and the members of a Debian package with the
# modes the packer's umask gives them.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${CPACK_RESIST_PYTHON} ${CPACK_RESIST_SOURCE_DIR}/cmake/normalize_package.py ${package}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
