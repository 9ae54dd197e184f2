#include "fake_dos.h"

#include <setjmp.h>

#include "dos_dates.h"
#include "runtime.h"
#include "system_text.h"
#include "word_start_skip.h"

// The fake machine answers as MS-DOS does, in the DOS face: its programs' line
// end is CR LF (line_end.h).
bool LinuxFace = false;

namespace {

FakeMachine* Machine = nullptr;
jmp_buf ProgramEnd;

constexpr uint16_t ConsoleHandle = 5;

// The weekday, counted on from 1 January 1980, a Tuesday.
int WeekDay(int year, int month, int day) {
    static const int Before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    long days = 0;
    for (int y = 1980; y < year; ++y) days += IsGregorianLeapYear(y) ? 366 : 365;
    days += Before[month - 1] + (month > 2 && IsGregorianLeapYear(year) ? 1 : 0) + day - 1;
    return static_cast<int>((days + 2) % 7);
}

void Fail(DosRegisters& regs, uint16_t error) {
    regs.AX = error;
    regs.Flags |= CarryFlag;
}

void AdvanceClock(FakeMachine& m, int seconds) {
    int total = (m.hour * 3600 + m.minute * 60 + m.second + seconds) % 86400;
    m.hour = total / 3600;
    m.minute = total / 60 % 60;
    m.second = total % 60;
}

bool SystemTextOn[3];
// 150 plus the code of the critical error the request being made met; the
// next request clears it, as the dos platform's DosCall does.
uint16_t PendingCriticalError = 0;

void Write(DosRegisters& regs, const char* data) {
    FakeMachine& m = *Machine;
    uint16_t count = regs.CX;
    if (regs.BX < 3 && SystemTextOn[regs.BX]) m.systemText.append(data, count);
    if (regs.BX == ConsoleHandle) {
        m.console.append(data, count);
        m.consoleWrites.push_back(count);
        regs.AX = count;
        return;
    }
    if (regs.BX == StandardErrorHandle) {
        m.standardError.append(data, count);
        regs.AX = count;
        return;
    }
    if (regs.BX != StandardOutputHandle) return Fail(regs, 6);
    ++m.writeCalls;
    if (m.writeError != 0 && m.failingWrites != 0) {
        if (m.failingWrites > 0) --m.failingWrites;
        if (!m.shortCountOnFail) return Fail(regs, m.writeError);
        PendingCriticalError = m.writeError;
        regs.AX = 0;
        return;
    }
    long room = m.standardOutputRoom < 0 ? count : m.standardOutputRoom;
    uint16_t taken = static_cast<uint16_t>(room < count ? room : count);
    bool file = (m.standardOutputInfo & DeviceBit) == 0;
    if (file && count == 0) m.output.resize(m.outputPointer);  // the file ends here
    if (!file) m.outputPointer = m.output.size();
    m.output.replace(m.outputPointer, taken, data, taken);
    m.outputPointer += taken;
    if (m.standardOutputRoom >= 0) m.standardOutputRoom -= taken;
    regs.AX = taken;
}

// Request 42h on standard output.
void MoveFilePointer(FakeMachine& m, DosRegisters& regs) {
    if (regs.BX != StandardOutputHandle) return Fail(regs, 6);
    long offset = static_cast<int32_t>(static_cast<uint32_t>(regs.CX) << 16 | regs.DX);
    uint8_t method = LowByte(regs.AX);
    long from = method == 0 ? 0 : method == 1 ? static_cast<long>(m.outputPointer) : static_cast<long>(m.output.size());
    if (method > 2 || from + offset < 0) return Fail(regs, method > 2 ? 1 : 0x19);
    m.outputPointer = static_cast<size_t>(from + offset);
    if (m.outputPointer > m.output.size()) m.output.resize(m.outputPointer);
    regs.AX = static_cast<uint16_t>(m.outputPointer);
    regs.DX = static_cast<uint16_t>(m.outputPointer >> 16);
}

uint16_t Answer(const std::map<std::string, uint16_t>& answers, const std::string& path) {
    auto found = answers.find(path);
    return found == answers.end() ? 0 : found->second;
}

// Every request is logged; the one chosen for Ctrl-C ends the run through
// the run time, as the dos platform's INT 23h handler does. True when the
// request is to fail with the machine's critical error.
bool Request(FakeMachine& m, const DosRegisters& regs) {
    m.requests.push_back(static_cast<uint16_t>((regs.AX & 0xFF00) | LowByte(regs.BX)));
    PendingCriticalError = 0;
    if (static_cast<int>(m.requests.size()) == m.breakAtRequest) {
        if (m.breakEcho && (m.standardOutputInfo & DeviceBit) == 0) {
            m.output.replace(m.outputPointer, 4, "^C\r\n");
            m.outputPointer += 4;
        }
        HaltOnBreak();
    }
    if (static_cast<int>(m.requests.size()) != m.criticalErrorAtRequest) return false;
    PendingCriticalError = m.writeError;
    return true;
}

}  // namespace

void DosCall(DosRegisters& regs) {
    FakeMachine& m = *Machine;
    bool critical = Request(m, regs);
    regs.Flags = 0;
    if (critical) return Fail(regs, m.writeError);
    switch (regs.AX >> 8) {
    case 0x0E: {
        int drive = LowByte(regs.DX);
        m.selectedDrives.push_back(drive);
        for (int d : m.drives)
            if (d == drive) m.currentDrive = drive;
        regs.AX = static_cast<uint16_t>(0x0E00 | m.drives.size());
        break;
    }
    case 0x19: regs.AX = static_cast<uint16_t>(0x1900 | m.currentDrive); break;
    case 0x2A:
        regs.CX = static_cast<uint16_t>(m.year);
        regs.DX = static_cast<uint16_t>(m.month << 8 | m.day);
        regs.AX = static_cast<uint16_t>(0x2A00 | WeekDay(m.year, m.month, m.day));
        break;
    case 0x2B: {
        ++m.setDateRequests;
        int year = regs.CX, month = HighByte(regs.DX), day = LowByte(regs.DX);
        bool accepted = DosHoldsDate(year, month, day);
        if (accepted) {
            m.year = year;
            m.month = month;
            m.day = day;
        }
        regs.AX = accepted ? 0x2B00 : 0x2BFF;
        break;
    }
    case 0x2C:
        regs.CX = static_cast<uint16_t>(m.hour << 8 | m.minute);
        regs.DX = static_cast<uint16_t>(m.second << 8 | m.hundredths);
        AdvanceClock(m, m.secondsPerTimeRead);
        break;
    case 0x3E: break;
    case 0x42: MoveFilePointer(m, regs); break;
    case 0x44:
        if (m.deviceInfoFails) Fail(regs, 6);
        else regs.DX = regs.BX == StandardOutputHandle ? m.standardOutputInfo : 0x80D3;
        break;
    case 0x4C:
        m.exitCode = LowByte(regs.AX);
        longjmp(ProgramEnd, 1);
    default: Fail(regs, 1); break;
    }
}

void DosCallWithBuffer(DosRegisters& regs, const void* buffer) {
    FakeMachine& m = *Machine;
    const char* chars = static_cast<const char*>(buffer);
    bool critical = Request(m, regs);
    regs.Flags = 0;
    if (critical) return Fail(regs, m.writeError);
    uint16_t error = 0;
    switch (regs.AX >> 8) {
    case 0x3A:
        m.removed.push_back(chars);
        error = Answer(m.removeResults, chars);
        break;
    case 0x3B:
        m.changed.push_back(chars);
        error = Answer(m.changeResults, chars);
        break;
    case 0x3C:
        if (std::string(chars) == "CON" || std::string(chars) == "con") regs.AX = ConsoleHandle;
        else error = 5;
        break;
    case 0x40: Write(regs, chars); return;
    default: error = 1; break;
    }
    if (error != 0) Fail(regs, error);
}

uint16_t DosCriticalError() { return PendingCriticalError; }

int DosArgumentsAsGiven(Str255& text, uint32_t from) {
    text = Text("");
    const std::string& given = Machine->givenArguments;
    for (size_t i = from; i < given.size() && text.length < 255; ++i) Append(text, given[i]);
    return Machine->argumentsAsGiven;
}

Str255 DosRefusalReason() {
    Str255 reason = Text("");
    for (char c : Machine->refusalReason) Append(reason, c);
    return reason;
}

uint8_t DosSystemWays() { return Machine->systemWays; }

void DosReportWriteError(uint16_t errorNumber) {
    Machine->standardError += "write error " + std::to_string(errorNumber) + "\n";
}

void DosSystemText(uint16_t handle, bool on) {
    if (handle < 3) SystemTextOn[handle] = on;
}

// The fake is an MS-DOS machine: it is handed every statement it is given.
void HandOn(TextFile& stream, const char* file, int line) { Flush(stream, file, line); }

uint8_t ProgramPrefixByte(uint16_t offset) {
    const std::string& tail = Machine->commandTail;
    size_t first = CommandTailOffset + 1;
    if (offset == CommandTailOffset) return static_cast<uint8_t>(tail.size());
    if (offset >= first && offset - first < tail.size()) return static_cast<uint8_t>(tail[offset - first]);
    if (offset == first + tail.size()) return '\r';
    return 0;
}

uint8_t EnvironmentByte(uint16_t offset) {
    size_t at = 0;
    for (const std::string& entry : Machine->environment) {
        if (offset < at + entry.size()) return static_cast<uint8_t>(entry[offset - at]);
        if (offset == at + entry.size()) return 0;
        at += entry.size() + 1;
    }
    return 0;
}

uint32_t BeginLinearRun(uint32_t address, uint32_t lastAddress) {
    Machine->linearReadsEnd = static_cast<long>(lastAddress);
    uint32_t first = address - address % Machine->linearRunSize;
    uint32_t last = first + (Machine->linearRunSize - 1);
    Machine->linearRunFirst = first;
    Machine->linearRunLast = last < lastAddress ? last : lastAddress;
    return static_cast<uint32_t>(Machine->linearRunLast);
}

uint8_t ReadLinearByte(uintptr_t address) {
    if (Machine->linearReadsEnd < 0) ++Machine->readsBeforeAnnouncement;
    if (static_cast<long>(address) < Machine->linearRunFirst || static_cast<long>(address) > Machine->linearRunLast)
        ++Machine->readsOutsideRun;
    Machine->memoryReads.push_back(static_cast<uint32_t>(address));
    return address < Machine->memory.size() ? Machine->memory[address] : 0xFF;
}

intptr_t SkipLinearBytes(const uint8_t* classes, uintptr_t past, intptr_t i) {
    // The Linux routine's test over a copy of the run, a piece at a time so
    // that a long run costs no long copy per word; each byte it passes over
    // is read as ReadLinearByte reads it, so that the reads stay counted.
    constexpr intptr_t Piece = 67;  // block tests and byte tests both
    while (i != 0) {
        const intptr_t count = -i < Piece ? -i : Piece;
        uint8_t bytes[Piece];
        for (intptr_t k = 0; k < count; ++k) {
            const uintptr_t address = past + static_cast<uintptr_t>(i + k);
            bytes[k] = address < Machine->memory.size() ? Machine->memory[address] : 0xFF;
        }
        const intptr_t n = static_cast<intptr_t>(BytesOutsideWords(bytes, static_cast<size_t>(count), classes));
        for (intptr_t k = 0; k < n; ++k) ReadLinearByte(past + static_cast<uintptr_t>(i + k));
        i += n;
        if (n < count) break;
    }
    return i;
}

void RunOnFake(FakeMachine& machine, void (*program)()) {
    Machine = &machine;
    machine.outputPointer = machine.output.size();
    for (bool& on : SystemTextOn) on = false;
    PendingCriticalError = 0;
    static TextFile standardError;
    if (setjmp(ProgramEnd) == 0)
        RunProgram(program, Output.own, TextBufferSize, machine.unixFailures ? &standardError : nullptr);
    Machine = nullptr;
}
