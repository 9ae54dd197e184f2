// The MS-DOS services the suite relies on.
//
// The first block is what a platform provides (platform/dos issues real INT 21h
// requests, platform/posix gives them their Linux meanings, the test fake records
// them). Everything below it is built once, here in the core, on those primitives,
// so every platform sees exactly the same requests.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "dos_registers_layout.h"
#include "str255.h"

// Register record of an INT 21h request. Zero it, fill what the request needs,
// issue it; Flags comes back as the whole flags word.
struct DosRegisters {
    uint16_t AX, BX, CX, DX, BP, SI, DI, DS, ES, Flags;
};
// The dos platform's assembly addresses the fields by these offsets.
static_assert(offsetof(DosRegisters, AX) == DOS_REGS_AX && offsetof(DosRegisters, BX) == DOS_REGS_BX &&
                  offsetof(DosRegisters, CX) == DOS_REGS_CX && offsetof(DosRegisters, DX) == DOS_REGS_DX &&
                  offsetof(DosRegisters, BP) == DOS_REGS_BP && offsetof(DosRegisters, SI) == DOS_REGS_SI &&
                  offsetof(DosRegisters, DI) == DOS_REGS_DI && offsetof(DosRegisters, DS) == DOS_REGS_DS &&
                  offsetof(DosRegisters, ES) == DOS_REGS_ES && offsetof(DosRegisters, Flags) == DOS_REGS_FLAGS &&
                  sizeof(DosRegisters) == DOS_REGS_SIZE,
              "DosRegisters must match dos_registers_layout.h");

constexpr uint16_t CarryFlag = 0x0001;

inline DosRegisters ZeroRegisters() { return DosRegisters{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }
inline uint8_t HighByte(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
inline uint8_t LowByte(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }

// ---- platform primitives ----------------------------------------------------

// Issues INT 21h with the record's registers (requests that pass no pointer).
void DosCall(DosRegisters& regs);
// Issues INT 21h with DS:DX pointing at `buffer` (names, data to write).
void DosCallWithBuffer(DosRegisters& regs, const void* buffer);
// 150 plus the code of a critical error that the last request met and the
// platform's handler failed; 0 when it met none. A kernel that fails such a
// request with the carry set has its error number in AX already (this number);
// one that answers the handler's Fail with a short count and no carry tells of
// it only here.
uint16_t DosCriticalError();
// A byte of the program segment prefix.
uint8_t ProgramPrefixByte(uint16_t offset);
// The command tail in it: a count byte, then the characters and a closing CR
// in the 127 bytes behind it, so at most 126 characters.
constexpr uint16_t CommandTailOffset = 0x80;
constexpr int CommandTailCapacity = 126;
// A byte of the environment block: "NAME=value" entries, each ending in a zero
// byte, the block ending in an empty entry.
uint8_t EnvironmentByte(uint16_t offset);
// The system's own text, declared by the platform's system_text.h. MS-DOS
// knows one text, code page 437: the command tail, the names a program hands
// on and everything it writes. A system whose names are bytes of its own
// (Linux, in its own face) also gives a program its arguments as they are,
// and shows them as they are.
//
// int DosArgumentsAsGiven(Str255& text, uint32_t from = 0)
//     the program's arguments as the system gave them, joined by one blank,
//     from byte `from` on (as much as `text` holds: a name may be longer),
//     and their number; -1 where the system gives nothing but the command tail;
// Str255 DosRefusalReason()
//     the system's own words for the last path, drive or date request it
//     refused (a date MS-DOS cannot hold has none),
//     as system text; empty when it has none;
// void DosSystemText(uint16_t handle, bool on)
//     what is written to `handle` from now on is system text (`on`: bytes
//     shown as they are, apart from what would not show or would steer a
//     terminal), or the program's own again.
// uint8_t DosSystemWays()
//     the ways of the system's own tools that the run keeps (system_ways.h);
//     0 on MS-DOS;
// void DosReportWriteError(uint16_t errorNumber)
//     where those ways hold, the report of a run-time error (a failed write
//     or open) as the system's tools word one, on standard error.
//
// Real-mode memory is read in runs of addresses, through two primitives that
// the platform's linear_read.h declares (the dos platform's are 8086
// assembly; Linux and the unit tests' fake machine build the second in
// portable C++ on their ReadLinearByte):
//   uint32_t BeginLinearRun(uint32_t address, uint32_t lastAddress)
//       makes the run that holds `address` the one read and gives the run's
//       last address, never above `lastAddress`, the last one the scan will
//       read: a platform that fetches memory ahead stops there, so it never
//       touches what lies beyond the range (a hole, a device's registers);
//   uint32_t TakeWord(const WordSearch& search, Str255& word, uint32_t address, uint32_t last)
//       reads on from `address` to `last` (both inside the run begun last),
//       each byte once and in ascending order, and stops at the byte that
//       ends a word to list: one that begins with a byte of the start class,
//       goes on with bytes of the body class and keeps at least
//       search.minimum characters (word_search.h). That byte's address is
//       the result; `word` holds the word, cut to search.kept characters.
//       Bytes between words, and words kept shorter, are passed over. When
//       the run ends first the result is last + 1 and `word` holds what the
//       run's end left open (empty when no word was): a word that `word`
//       holds on entry goes on at `address`. When search.lines is set, the
//       platform may write a word to list there itself, as WriteLine(
//       *search.lines, word) would when the line fits with room to spare
//       (its usual path, which makes no request), and read on after its end.

// ---- services built on them ---------------------------------------------------

struct DosDate {
    int16_t year;
    uint8_t month, day, dayOfWeek;  // dayOfWeek 0 is Sunday
};
struct DosTime {
    uint8_t hour, minute, second, hundredths;
};

DosDate DosGetDate();
// 0 when MS-DOS took the date, FFh when it refused it.
uint8_t DosSetDate(int16_t year, uint8_t month, uint8_t day);
DosTime DosGetTime();
// Device information word of a handle (DX of request 4400h); carry tells failure.
struct DosDeviceInfoResult {
    uint16_t info;
    bool failed;
};
DosDeviceInfoResult DosDeviceInfo(uint16_t handle);
constexpr uint16_t DeviceBit = 0x80;         // the handle reaches a character device
constexpr uint16_t ConsoleOutputBit = 0x02;  // ... and that device is the console output

// Value of an environment variable ("" when absent): the name is cut at 31
// characters and upper-cased; the first entry starting with "NAME=" wins.
Str255 EnvironmentValue(const char* name);

// Directory requests: the first 127 characters of the path, zero-terminated.
constexpr int MaxPathLength = 127;
// 0 on success, else the MS-DOS error code; they never end the program.
uint16_t DosRemoveDirectory(const Str255& path);
// Selects the drive first when the path starts with a letter and a colon
// (15 when the drive cannot be selected); a drive alone changes nothing more.
// When the directory is refused after the drive was switched, the drive that
// was current before is selected again.
uint16_t DosChangeDirectory(const Str255& path);
// What a break that ends the run calls to put back a change that a service has
// begun and not finished (DosChangeDirectory's drive switch, until its
// directory change is over); null while there is none.
extern void (*UndoOnBreak)();

// Handle requests used by the run time's text streams.
constexpr uint16_t StandardOutputHandle = 1;
constexpr uint16_t StandardErrorHandle = 2;
// Creates (truncates) a file or opens a device; 0 or the error code. The
// handle is never one of the standard handles 0 to 2, even when one of them
// is closed.
uint16_t DosCreateFile(const char* asciizName, uint16_t& handle);
void DosCloseHandle(uint16_t handle);
// Writes; 0 or the error code, with the number of bytes actually written. A
// write of no bytes to a file ends the file at its pointer.
uint16_t DosWriteHandle(uint16_t handle, const char* data, uint16_t count, uint16_t& written);
// Moves a file's pointer (request 42h) by `place` from the file's start or from
// where it is (FromCurrent); 0 or the error code, with its new place in `place`.
constexpr uint8_t FromStart = 0, FromCurrent = 1;
uint16_t DosMoveFilePointer(uint16_t handle, uint8_t method, uint32_t& place);

[[noreturn]] void DosExit(uint8_t exitCode);
