// The INT 21h requests as Linux answers them, one file per service:
// program_start.cpp (command tail, environment, start-up), clock_services.cpp
// (date and time), handles.cpp (device information, files, writes),
// dos_calls.cpp (the request dispatch, directories, drives, exit) and
// linear_read.cpp (real-mode memory). Each fills the register record as
// MS-DOS would, carry and error code included.
#pragma once
#include <signal.h>

#include "dos.h"

// Set by SIGINT (program_start.cpp); the request dispatch takes it.
extern volatile sig_atomic_t InterruptPending;
// Set by SIGINT too, and never cleared: from then on no write waits on its
// reader (handles.cpp), the break path's own writes included.
extern volatile sig_atomic_t Interrupted;

// Ends the program by the default action of signal `number`, as a Unix tool
// ends on Ctrl-C (SIGINT) or on a reader that has gone (SIGPIPE): the shell
// sees the signal, and a loop it runs stops.
[[noreturn]] void DieBySignal(int number);

// A failed request, as MS-DOS reports one: carry set, the error code in AX.
// Here, below the dispatch (dos_calls.cpp), so that the services it
// dispatches to never call back into it.
inline void SetCarry(DosRegisters& regs, uint16_t error) {
    regs.AX = error;
    regs.Flags |= CarryFlag;
}

// The errno a request was refused with, for DosRefusalReason (dos_calls.cpp);
// 0: the refusal has no words of the system's.
void NoteRefusal(int error);

void GetDate(DosRegisters& regs);
void SetDate(DosRegisters& regs);
void GetTime(DosRegisters& regs);

void DeviceInfo(DosRegisters& regs);
void CreateFile(DosRegisters& regs, const char* name);
void CloseHandle(DosRegisters& regs);
void MoveFilePointer(DosRegisters& regs);
void WriteHandle(DosRegisters& regs, const void* buffer);
// Writes, made visible, what system text still holds back at the end of the run
// (a character whose last bytes never came).
void WriteHeldSequences();
