# 64-bit ARM (Debian's arm64), whose char is unsigned.
set(RESIST_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
