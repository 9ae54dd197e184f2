// How the Linux build hands standard output on to a reader that waits on it
// (runtime.h): the DOS face as MS-DOS does, at once; the Linux face as a Unix
// tool's full buffering does. A write costs Linux far more than the bytes it
// carries, and ZEMBRIX's offsets would otherwise make one a line.
#include "face.h"
#include "runtime.h"

// A stream that reaches no device (a file, a pipe, the null device) goes out
// when its buffer has less than a statement's room left: in blocks of nearly
// its capacity, each ending where the program handed it on. Its first hand-on
// writes, as MS-DOS would, so that a destination that fails from the start
// fails at the same statement in both faces; from then on the stream gathers
// up to its capacity, as it does once its buffer has filled.
void HandOn(TextFile& stream, const char* file, int line) {
    if (LinuxFace && !stream.reachesDevice) {
        if (stream.room == stream.capacity && stream.capacity - stream.used >= TextBufferSize) return;
        stream.room = stream.capacity;
    }
    Flush(stream, file, line);
}
