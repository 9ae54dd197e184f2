// ZEMBRIX's closing lines (closing.h), all on the console: MS-DOS's device
// information decides the notice, and the clock's hundredths the footer.
#include "closing.h"

#include "clock.h"
#include "dos.h"
#include "exit_status.h"
#include "runtime.h"
#include "settings.h"

namespace {
constexpr Hundredths OneDay = WholeSeconds(86400);
constexpr uint8_t ConsoleDeviceBits = DeviceBit | ConsoleOutputBit;
// A text on the console, a statement of this file: its place travels as the
// line alone, two arguments where Write takes four (the fourth in memory on
// MS-DOS), and the report of a failed write names this file as Write would.
void WriteOnConsole(const char* text, int line = __builtin_LINE()) {
    Write(Console, text, __builtin_FILE(), line);
}

// Two decimal digits of a whole number: the quotient by 10, then the remainder.
void WriteTwoDigits(int field) {
    WriteInt(Console, field / 10);
    WriteInt(Console, field % 10);
}

}  // namespace

bool OutputRedirected() {
    DosDeviceInfoResult device = DosDeviceInfo(StandardOutputHandle);
    bool redirected = (LowByte(device.info) & ConsoleDeviceBits) != ConsoleDeviceBits;
    if (device.failed) {
        WriteLine(Diagnostics(), "Error in executing PIPEDOFN, The carry flag was set");
        EndFailedRun(StandardOutputUnusable);
    }
    return redirected;
}

void WriteDateStamp() {
    WriteOnConsole("DATE: ");
    Write(Console, DateText());
    WriteOnConsole(" ");
    Write(Console, TimeText());
}

void WriteElapsed(Hundredths startSeconds) {
    // Both readings are whole hundredths, so their difference is exact: it is
    // the elapsed time to the nearest hundredth already.
    Hundredths elapsed = CurrentTimeSeconds() - startSeconds;
    WriteOnConsole("ELAPSED: ");
    // A run that crossed midnight began on the day before.
    if (elapsed < Hundredths{0}) elapsed = elapsed + OneDay;
    // The fields are RealQuotient's and RealRemainder's of whole numbers,
    // which are the integer quotient and remainder, truncated toward zero as
    // C++'s are: in whole seconds, and in 16 bits from the hours on (whatever
    // the clock gives, a time of day is below 256 hours).
    int32_t seconds = WholePart(elapsed);
    WriteTwoDigits(static_cast<int>(seconds / 3600));
    WriteOnConsole(":");
    int rest = static_cast<int>(seconds % 3600);
    WriteTwoDigits(rest / 60);
    WriteOnConsole(":");
    WriteTwoDigits(rest % 60);
    WriteOnConsole(".");
    // The fraction of the last second, as a whole number of hundredths.
    WriteTwoDigits(static_cast<int>(elapsed.hundredths % 100));
}

void WriteClosingMessages(Hundredths startSeconds) {
    if (OutputRedirected()) WriteLine(Console, "The output has been written to the redirected destination");
    WriteLn(Console);
    WriteOnConsole(" ");
    WriteDateStamp();
    WriteOnConsole("   ");
    WriteElapsed(startSeconds);
    WriteLn(Console);
}
