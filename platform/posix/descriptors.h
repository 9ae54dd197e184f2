// Descriptors the platform opens for itself (the console stream, the memory
// source) never take 0, 1 or 2: with standard output closed, the next open
// would otherwise become "standard output" and the results would go there.
#pragma once
#include <fcntl.h>
#include <unistd.h>

// The same open file on a descriptor of 3 or above, close-on-exec; -1 when
// none is free (errno tells why).
inline int AboveStandardHandles(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int error = errno;
    close(fd);
    errno = error;
    return moved;
}
