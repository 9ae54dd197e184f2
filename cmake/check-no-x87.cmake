# Fails when the linked image of a .COM program holds an x87 instruction: the
# programs must run on a 386 without a coprocessor. Every executable section is
# disassembled as 16-bit code; x87 mnemonics are the ones that begin with "f",
# and "wait".
#   cmake -DELF=<linked image> -DOBJDUMP=<objdump> -P check-no-x87.cmake
execute_process(COMMAND ${OBJDUMP} -d -m i8086 --no-show-raw-insn ${ELF}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} could not disassemble ${ELF}")
endif()
string(REGEX MATCHALL "\n *[0-9a-f]+:\t(f[a-z0-9]*|wait)[^\n]*" found "${listing}")
if(found)
    string(REPLACE ";" "" found "${found}")
    message(FATAL_ERROR "${ELF} holds x87 instructions (no coprocessor may be needed):${found}")
endif()
