# IBM Z (Debian's s390x), a big-endian machine.
set(RESIST_CROSS_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
