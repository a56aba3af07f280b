# Run by CPack on the files it has staged for a package, before it packs them.

# Every folder 0755, whatever the umask of the one who packs (install() gives
# each file its mode, but its folders come from the umask).
file(CHMOD_RECURSE ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The Debian package has Debian's names and compression: the licence as
# copyright, Debian's changelog in place of ours, and the manual pages and the
# changelog gzipped without a name or a time, as debhelper leaves them.
if(CPACK_GENERATOR STREQUAL "DEB")
  # Each folder under the package's prefix, or where the packager named it whole.
  foreach(folder IN ITEMS DOCDIR MANDIR)
    if(IS_ABSOLUTE "${CPACK_RESIST_${folder}}")
      set(${folder} ${CPACK_TEMPORARY_DIRECTORY}${CPACK_RESIST_${folder}})
    else()
      set(${folder} ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_RESIST_${folder}})
    endif()
  endforeach()
  set(doc ${DOCDIR})
  set(man ${MANDIR}/man1)
  file(RENAME ${doc}/LICENSE ${doc}/copyright)
  file(REMOVE ${doc}/CHANGELOG.md)
  file(COPY_FILE ${CPACK_RESIST_DEBIAN_CHANGELOG} ${doc}/changelog)
  file(CHMOD ${doc}/changelog FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  find_program(gzip gzip REQUIRED)
  file(GLOB pages LIST_DIRECTORIES false ${man}/*)
  foreach(page IN LISTS pages)
    if(IS_SYMLINK ${page})
      file(READ_SYMLINK ${page} target)
      file(REMOVE ${page})
      file(CREATE_LINK ${target}.gz ${page}.gz SYMBOLIC)
    else()
      execute_process(COMMAND ${gzip} -9n ${page} COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
  execute_process(COMMAND ${gzip} -9n ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
endif()
