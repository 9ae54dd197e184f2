# Prints the size of a .COM image after it is linked, and fails when it is
# over its budget (programs.list). What the program needs in memory, stack
# included, the linker script holds to 32 KiB.
#   cmake -DFILE=<.COM> -DBUDGET_KIB=<KiB> -P report-size.cmake
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
math(EXPR budget "${BUDGET_KIB} * 1024")
message("${name}: ${size} bytes (at most ${budget})")
if(size GREATER budget)
    message(FATAL_ERROR "${name} is ${size} bytes, over its budget of ${BUDGET_KIB} KiB (${budget} bytes)")
endif()
