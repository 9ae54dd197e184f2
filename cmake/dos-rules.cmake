# How the dos build turns sources into 8086 objects and objects into .COM
# programs (the route: cmake/dos-toolchain.cmake). Included after project(), so
# that CMake's own compiler checks compile plainly.
#
# C++: MSP430 assembly, translated to 8086 assembly, assembled. The translated
# file keeps the name of the object with .8086.s, beside the MSP430 .s, for
# whoever has to read what ran.
# Assembly (.S): the C preprocessor, then GNU as, which holds every file to the
# 8086's instructions (each starts with .arch i8086).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(SUITE_AS as REQUIRED)
find_program(SUITE_OBJCOPY objcopy REQUIRED)
find_program(SUITE_OBJDUMP objdump REQUIRED)
find_program(SUITE_NM nm REQUIRED)
set(SUITE_TRANSLATOR ${CMAKE_SOURCE_DIR}/tools/msp2x86.py)
set(SUITE_CHECK_8086 ${CMAKE_SOURCE_DIR}/tools/check8086.py)
set(SUITE_FAULTS ${CMAKE_SOURCE_DIR}/tools/msp430_faults.py)
set(SUITE_FAULTS_ACCEPTED ${CMAKE_SOURCE_DIR}/tools/msp430-faults-accepted.txt)

# Between the two, clang's selected machine code for the same source and
# flags (-g for each place's source line, -w not to repeat the warnings) is
# searched for the places where its MSP430 backend is known to miscompile
# (tools/msp430_faults.py); the build stops on one that
# tools/msp430-faults-accepted.txt does not accept with its reason.
set(CMAKE_CXX_COMPILE_OBJECT
    "<CMAKE_CXX_COMPILER> <DEFINES> <INCLUDES> <FLAGS> -S -o <OBJECT>.msp430.s <SOURCE>"
    "<CMAKE_CXX_COMPILER> <DEFINES> <INCLUDES> <FLAGS> -g -w -mllvm -stop-after=finalize-isel -S -o <OBJECT>.isel.mir <SOURCE>"
    "${Python3_EXECUTABLE} ${SUITE_FAULTS} <OBJECT>.isel.mir --source <SOURCE> --accepted ${SUITE_FAULTS_ACCEPTED}"
    "${Python3_EXECUTABLE} ${SUITE_TRANSLATOR} <OBJECT>.msp430.s -o <OBJECT>.8086.s"
    "${SUITE_AS} --32 --fatal-warnings -o <OBJECT> <OBJECT>.8086.s")
set(CMAKE_ASM_COMPILE_OBJECT
    "<CMAKE_ASM_COMPILER> <DEFINES> <INCLUDES> -E -P -x assembler-with-cpp -o <OBJECT>.s <SOURCE>"
    "${SUITE_AS} --32 --fatal-warnings -o <OBJECT> <OBJECT>.s")

# The link: one flat image at 100h (platform/dos/com.ld, which also holds the
# image, its data and its stack to the memory the program may need), checked
# for instructions the 8086 lacks and against the program's size budget
# (SUITE_COM_BUDGET_<target>, in KiB: programs.list), then cut into the .COM.
set(CMAKE_CXX_LINK_EXECUTABLE
    "ld.lld -m elf_i386 -O2 --gc-sections -T ${SUITE_COM_SCRIPT} <OBJECTS> <LINK_LIBRARIES> -o <TARGET>.elf"
    "${Python3_EXECUTABLE} ${SUITE_CHECK_8086} <TARGET>.elf"
    "${SUITE_OBJCOPY} -O binary <TARGET>.elf <TARGET>")
set(CMAKE_C_LINK_EXECUTABLE "${CMAKE_CXX_LINK_EXECUTABLE}")

# Every object depends on the translator and the fault check as on a header:
# a change to either, or to the accepted places, rebuilds what they saw.
function(suite_translated_by target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    list(TRANSFORM sources PREPEND ${folder}/ REGEX "^[^/]")
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS
        "${SUITE_TRANSLATOR};${SUITE_FAULTS};${SUITE_FAULTS_ACCEPTED}")
endfunction()
