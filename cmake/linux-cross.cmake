# Cross-compiles for Linux on another architecture with Debian's cross
# compilers (g++-<triplet>), and runs the programs and tests there under
# qemu-user, with the target's own libraries: a native Linux build in all but
# the machine. RESIST_CROSS_TRIPLET names the machine: a toolchain file that
# includes this one sets it (aarch64-linux-gnu.cmake), or the configure does.
#     cmake --toolchain cmake/linux-cross.cmake -DRESIST_CROSS_TRIPLET=powerpc64le-linux-gnu ...
if(NOT RESIST_CROSS_TRIPLET)
  message(FATAL_ERROR "RESIST_CROSS_TRIPLET names the machine to build for, as Debian's cross compilers do "
    "(aarch64-linux-gnu, s390x-linux-gnu, ...)")
endif()
# try_compile's projects read this file too, and need the triplet.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RESIST_CROSS_TRIPLET)
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${RESIST_CROSS_TRIPLET})
find_program(CMAKE_CXX_COMPILER ${RESIST_CROSS_TRIPLET}-g++ REQUIRED)
# GoogleTest's own project also enables C.
find_program(CMAKE_C_COMPILER ${RESIST_CROSS_TRIPLET}-gcc REQUIRED)

# Debian keeps a cross target's files in /usr/<triplet>.
set(CMAKE_FIND_ROOT_PATH /usr/${RESIST_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user names the machine as QEMU does: arm for 32-bit ARM, ppc64le for
# little-endian POWER, i386 for 32-bit x86; most others as the triplet does.
set(qemu_machine ${CMAKE_SYSTEM_PROCESSOR})
foreach(rename IN ITEMS "^arm.*$=arm" "^powerpc64le$=ppc64le" "^powerpc64$=ppc64" "^i[3-6]86$=i386")
  string(REPLACE "=" ";" rename ${rename})
  list(GET rename 0 pattern)
  list(GET rename 1 machine)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "${pattern}")
    set(qemu_machine ${machine})
  endif()
endforeach()
find_program(RESIST_QEMU qemu-${qemu_machine})
if(RESIST_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RESIST_QEMU} -L /usr/${RESIST_CROSS_TRIPLET})
endif()
