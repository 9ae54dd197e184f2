// Date and time: the local date and time of the Linux clock. Setting the date
// keeps the time of day; MS-DOS's own rule refuses a date it cannot hold before
// the system is asked, and the system refuses without the privilege to set the
// clock (CAP_SYS_TIME).
#include <errno.h>
#include <time.h>

#include "clock_services.h"
#include "dos_dates.h"
#include "posix_services.h"

namespace {

constexpr uint8_t DateRefused = 0xFF;

}  // namespace

void GetDate(DosRegisters& regs) {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    regs.CX = static_cast<uint16_t>(local.tm_year + 1900);
    regs.DX = static_cast<uint16_t>((local.tm_mon + 1) << 8 | local.tm_mday);
    regs.AX = static_cast<uint16_t>((regs.AX & 0xFF00) | local.tm_wday);
}

void GetTime(DosRegisters& regs) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    regs.CX = static_cast<uint16_t>(local.tm_hour << 8 | local.tm_min);
    regs.DX = static_cast<uint16_t>(local.tm_sec << 8 | HundredthsOf(now.tv_nsec));
}

void SetDate(DosRegisters& regs) {
    int year = regs.CX, month = HighByte(regs.DX), day = LowByte(regs.DX);
    regs.AX = static_cast<uint16_t>(regs.AX & 0xFF00);
    // A date MS-DOS cannot hold is MS-DOS's own refusal: the system has no
    // words for it.
    NoteRefusal(0);
    if (!DosHoldsDate(year, month, day)) {
        regs.AX |= DateRefused;
        return;
    }
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_isdst = -1;
    struct timespec moved = {mktime(&local), now.tv_nsec};
    if (moved.tv_sec == static_cast<time_t>(-1)) {
        regs.AX |= DateRefused;
    } else if (clock_settime(CLOCK_REALTIME, &moved) != 0) {
        NoteRefusal(errno);
        regs.AX |= DateRefused;
    }
}
