#include "dos_errors.h"

#include <errno.h>
#include <fcntl.h>

uint16_t DosErrorFromErrno(int error) {
    switch (error) {
    case ENOENT: return DosFileNotFound;
    case ENOTDIR: return DosPathNotFound;
    case ENAMETOOLONG: return DosPathNotFound;
    case ELOOP: return DosPathNotFound;  // a symbolic link loop: the path leads nowhere
    case EMFILE: case ENFILE: return 4;  // too many open files
    case EACCES: case EPERM: case EROFS: case EBUSY: case EEXIST: case ENOTEMPTY: case EISDIR:
        return 5;             // access denied, as MS-DOS says of a directory in use or not empty
    case EBADF: return 6;     // invalid handle
    case ENOMEM: return 8;
    case EINVAL: return 16;   // removing the current directory
    case ENOSPC: return 101;  // disk full
    default: return 29;       // write fault: the catch-all for failed I/O
    }
}

uint16_t DosWriteError(int handle, int error) {
    if (error == EBADF) {
        int flags = fcntl(handle, F_GETFL);
        if (flags != -1 && (flags & O_ACCMODE) == O_RDONLY) return DosAccessDenied;
    }
    return DosErrorFromErrno(error);
}
