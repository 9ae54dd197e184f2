// The one C library routine of the dos build: memcpy, for structure copies (a
// Str255 passed by value is one) and the run time's copies of text into a
// stream's buffer. Nothing else of a C library exists here; should the
// compiler ever call another one (memset, memmove), the link fails and names it.
#include <stddef.h>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
    char* to = static_cast<char*>(destination);
    const char* from = static_cast<const char*>(source);
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return destination;
}

}
