# Prints the size of a .COM image after it is linked.
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
math(EXPR kib "(${size} + 1023) / 1024")
message("${name}: ${size} bytes (${kib} KiB of the 64 KiB segment, stack not counted)")
