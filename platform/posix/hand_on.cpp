// How the Linux build hands standard output on to a reader that waits on it
// (runtime.h): the DOS face as MS-DOS does, at once; the Linux face as a Unix
// tool's full buffering does. A write costs Linux far more than the bytes it
// carries, and ZEMBRIX's offsets would otherwise make one a line.
#include <stdint.h>

#include "face.h"
#include "runtime.h"

namespace {
// What the Linux face has handed on the MS-DOS way so far.
uint32_t HandedOnAtOnce = 0;
// The stream that gathers in blocks, once one does, and the most it may hold
// and still be left as it is: the one test of the usual hand-on, which with
// offsets comes once a result line. (A stream gathers in blocks from then on
// to the end of the run: its buffer, room and device stay as they are.)
const TextFile* Gathering = nullptr;
uint16_t GatheringLimit = 0;
}  // namespace

// A stream that reaches no device (a file, a pipe, the null device) is handed
// on as MS-DOS hands it on until it has taken the 128 bytes MS-DOS's buffer
// holds (as a stream's buffer fills once before it gathers more: runtime.h),
// so that a destination that fails from the start, or a Ctrl-C among the first
// lines, meets the same statement in both faces. From then on it gathers up
// to its capacity and goes out when less than a statement's room is left: in
// blocks of nearly its capacity, each ending where the program handed it on.
void HandOn(TextFile& stream, const char* file, int line) {
    if (&stream == Gathering && stream.used <= GatheringLimit) return;
    if (LinuxFace && !stream.reachesDevice) {
        if (stream.room == stream.capacity) {
            Gathering = &stream;
            GatheringLimit = static_cast<uint16_t>(stream.capacity - TextBufferSize);
            if (stream.used <= GatheringLimit) return;
        } else {
            HandedOnAtOnce += stream.used;
            if (HandedOnAtOnce >= TextBufferSize) stream.room = stream.capacity;
        }
    }
    Flush(stream, file, line);
}
