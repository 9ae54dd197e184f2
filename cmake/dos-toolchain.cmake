# Cross build of real-mode MS-DOS .COM programs: clang in 16-bit mode (386
# instructions, no floating point), no C library, ld.lld with a linker script
# that lays the image out at 100h. Arguments travel in registers (regparm 3), as
# in the Linux kernel's real-mode boot code: it keeps the 16-bit code small.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(SUITE_DOS ON)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET i386-unknown-none)
set(CMAKE_CXX_COMPILER_TARGET i386-unknown-none)
set(CMAKE_ASM_COMPILER_TARGET i386-unknown-none)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(SUITE_COM_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../platform/dos/com.ld)
cmake_path(NORMAL_PATH SUITE_COM_SCRIPT)

# The compile options are applied by the top CMakeLists.txt, not through the
# *_FLAGS_INIT variables, which seed the cache only when a build folder is new:
# an edit here then rebuilds an existing build/dos.
set(SUITE_DOS_COMPILE_OPTIONS -m16 -march=i386 -ffreestanding -fno-pic -fno-stack-protector
    -fno-asynchronous-unwind-tables -fno-unwind-tables -nostdlib -ffunction-sections -fdata-sections
    -mregparm=3 -fomit-frame-pointer -Oz -mno-x87 -mno-sse -mno-mmx)
set(SUITE_DOS_CXX_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics)
set(CMAKE_ASM_FLAGS_INIT "-m16")

# Without x87 a floating-point operation compiles into a call of a soft-float
# helper (__adddf3, __fixdfsi, ...) that nothing provides: the link fails with
# the helper's name and the function that uses it. The linked image is then
# searched for x87 instructions (inline assembly, a stray object) before it
# becomes the .COM file.
find_program(SUITE_OBJCOPY objcopy REQUIRED)
find_program(SUITE_OBJDUMP objdump REQUIRED)
set(CMAKE_CXX_LINK_EXECUTABLE
    "ld.lld -m elf_i386 --gc-sections -T ${SUITE_COM_SCRIPT} <OBJECTS> <LINK_LIBRARIES> -o <TARGET>.elf"
    "${CMAKE_COMMAND} -DELF=<TARGET>.elf -DOBJDUMP=${SUITE_OBJDUMP} -P ${CMAKE_CURRENT_LIST_DIR}/check-no-x87.cmake"
    "${SUITE_OBJCOPY} -O binary <TARGET>.elf <TARGET>")
set(CMAKE_C_LINK_EXECUTABLE "${CMAKE_CXX_LINK_EXECUTABLE}")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
