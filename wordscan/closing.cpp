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
    Write(Console, "DATE: ");
    Write(Console, DateText());
    Write(Console, " ");
    Write(Console, TimeText());
}

void WriteElapsed(Hundredths startSeconds) {
    // Both readings are whole hundredths, so their difference is exact: it is
    // the elapsed time to the nearest hundredth already.
    Hundredths elapsed = CurrentTimeSeconds() - startSeconds;
    Write(Console, "ELAPSED: ");
    // A run that crossed midnight began on the day before.
    if (elapsed < Hundredths{0}) elapsed = elapsed + OneDay;
    // The fields are RealQuotient's and RealRemainder's of whole numbers,
    // which are the integer quotient and remainder, truncated toward zero as
    // C++'s are: in whole seconds, and in 16 bits from the hours on (whatever
    // the clock gives, a time of day is below 256 hours).
    int32_t seconds = WholePart(elapsed);
    WriteTwoDigits(static_cast<int>(seconds / 3600));
    Write(Console, ":");
    int rest = static_cast<int>(seconds % 3600);
    WriteTwoDigits(rest / 60);
    Write(Console, ":");
    WriteTwoDigits(rest % 60);
    Write(Console, ".");
    // The fraction of the last second, as a whole number of hundredths.
    WriteTwoDigits(static_cast<int>(elapsed.hundredths % 100));
}

void WriteClosingMessages(Hundredths startSeconds) {
    if (OutputRedirected()) WriteLine(Console, "The output has been written to the redirected destination");
    WriteLn(Console);
    Write(Console, " ");
    WriteDateStamp();
    Write(Console, "   ");
    WriteElapsed(startSeconds);
    WriteLn(Console);
}
