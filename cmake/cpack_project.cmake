# Read by CPack before it packs: the time of every file in the packages, unless
# the one who packs gives another.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_RESIST_SOURCE_DATE})
endif()
