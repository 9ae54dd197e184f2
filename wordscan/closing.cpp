#include "closing.h"

#include "clock.h"
#include "dos.h"
#include "runtime.h"
#include "settings.h"

namespace {

constexpr double SecondsPerDay = 86400;
constexpr uint8_t ConsoleDeviceBits = DeviceBit | ConsoleOutputBit;

// Two decimal digits: the quotient by 10, then the remainder.
void WriteTwoDigits(double field) {
    WriteInt(Console, static_cast<int32_t>(RealQuotient(field, 10)));
    WriteInt(Console, static_cast<int32_t>(RealRemainder(field, 10)));
}

// The nearest whole number, a half counting upwards.
double Rounded(double x) {
    double whole = RealQuotient(x + 0.5, 1);
    return whole > x + 0.5 ? whole - 1 : whole;
}

}  // namespace

bool PIPEDOFN() {
    DosDeviceInfoResult device = DosDeviceInfo(StandardOutputHandle);
    bool redirected = (LowByte(device.info) & ConsoleDeviceBits) != ConsoleDeviceBits;
    if (device.failed) {
        WriteLine(Output, "Error in executing PIPEDOFN, The carry flag was set");
        EndRun();
    }
    return redirected;
}

void WriteDateStamp() {
    Write(Console, "DATE: ");
    Write(Console, DateText());
    Write(Console, " ");
    Write(Console, TimeText());
}

void WriteElapsed(double startSeconds) {
    // Both readings are whole hundredths, so counting hundredths is exact.
    double hundredths = Rounded((CurrentTimeSeconds() - startSeconds) * 100);
    Write(Console, "ELAPSED: ");
    // A run that crossed midnight began on the day before.
    if (hundredths < 0) hundredths += SecondsPerDay * 100;
    double seconds = RealQuotient(hundredths, 100);
    WriteTwoDigits(RealQuotient(seconds, 3600));
    Write(Console, ":");
    double rest = RealRemainder(seconds, 3600);
    WriteTwoDigits(RealQuotient(rest, 60));
    Write(Console, ":");
    WriteTwoDigits(RealRemainder(rest, 60));
    Write(Console, ".");
    WriteTwoDigits(RealRemainder(hundredths, 100));
}

void WriteClosingMessages(double startSeconds) {
    if (PIPEDOFN()) WriteLine(Console, "The output has been written to the redirected destination");
    WriteLn(Console);
    Write(Console, " ");
    WriteDateStamp();
    Write(Console, "   ");
    WriteElapsed(startSeconds);
    WriteLn(Console);
}
