# Prints the size of a .COM image after it is linked and the memory the
# program needs, and fails when either is over its budget (programs.list).
# The memory (code, data and stack, from the program segment prefix on, in
# whole KiB as the program's refusal names it) is the linker script's
# ProgramKiB, read from the image's ELF file; the script itself holds every
# program to 32 KiB.
#   cmake -DFILE=<.COM> -DELF=<.COM.elf> -DNM=<nm> -DBUDGET_KIB=<KiB> -DMEMORY_BUDGET_KIB=<KiB>
#         -P report-size.cmake
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
math(EXPR budget "${BUDGET_KIB} * 1024")
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed OR NOT symbols MATCHES "([0-9a-fA-F]+) [Aa] ProgramKiB\n")
    message(FATAL_ERROR "${ELF}: no symbol ProgramKiB")
endif()
math(EXPR memory_kib "0x${CMAKE_MATCH_1}")
message("${name}: ${size} bytes (at most ${budget}), needs ${memory_kib} KiB of memory (at most ${MEMORY_BUDGET_KIB})")
if(size GREATER budget)
    message(FATAL_ERROR "${name} is ${size} bytes, over its budget of ${BUDGET_KIB} KiB (${budget} bytes)")
endif()
if(memory_kib GREATER MEMORY_BUDGET_KIB)
    message(FATAL_ERROR "${name} needs ${memory_kib} KiB of memory, over its budget of ${MEMORY_BUDGET_KIB} KiB")
endif()
