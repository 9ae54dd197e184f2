# Cross build of real-mode MS-DOS .COM programs of 8086 code, for every PC from
# the 8088 on. No compiler makes 8086 code from C++, so the route has three
# steps (cmake/dos-rules.cmake, applied by the top CMakeLists.txt):
#   clang --target=msp430 -S   C++ to the assembly of a 16-bit machine whose
#                              int and pointers are 16 bits, like a .COM's;
#   tools/msp2x86.py           that assembly to 8086 assembly, one instruction
#                              at a time, stopping on anything it does not know;
#   as --32 (.arch i8086)      an object, linked by ld.lld into a flat image.
# The image is then checked for instructions the 8086 lacks, sized, and cut
# into the .COM file.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR msp430)
set(SUITE_DOS ON)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET msp430)
set(CMAKE_CXX_COMPILER_TARGET msp430)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(SUITE_COM_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../platform/dos/com.ld)
cmake_path(NORMAL_PATH SUITE_COM_SCRIPT)

# The compile options are applied by the top CMakeLists.txt, not through the
# *_FLAGS_INIT variables, which seed the cache only when a build folder is new:
# an edit here then rebuilds an existing build/dos. The MSP430 backend has no
# floating point unit: a float left anywhere calls a helper nothing provides.
set(SUITE_DOS_COMPILE_OPTIONS -Oz -ffreestanding -fno-asynchronous-unwind-tables -fno-unwind-tables -nostdlib
    -ffunction-sections -fdata-sections)
set(SUITE_DOS_CXX_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
