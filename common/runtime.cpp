#include "runtime.h"
#include "dos.h"

TextFile Output;

namespace {

constexpr uint16_t DiskFull = 101;

void InitFile(TextFile& file, uint16_t handle) {
    file.handle = handle;
    file.isOpen = true;
    DosDeviceInfoResult device = DosDeviceInfo(handle);
    file.reachesDevice = !device.failed && (device.info & DeviceBit) != 0;
    file.used = 0;
}

// 0 or the error number of the write.
uint16_t WriteBuffer(TextFile& file) {
    if (file.used == 0) return 0;
    uint16_t written = 0;
    uint16_t error = DosWriteHandle(file.handle, file.buffer, file.used, written);
    uint16_t count = file.used;
    file.used = 0;
    if (error != 0) return error;
    return written < count ? DiskFull : 0;
}

void Check(TextFile& file, uint16_t error, SourcePlace place) {
    if (error != 0) {
        file.used = 0;
        RunError(error, place);
    }
}

void Put(TextFile& file, const char* chars, int count, SourcePlace place) {
    for (int i = 0; i < count; ++i) {
        file.buffer[file.used++] = chars[i];
        if (file.used == TextBufferSize) Check(file, WriteBuffer(file), place);
    }
}

// The end of every output statement: devices see it at once.
void EndStatement(TextFile& file, SourcePlace place) {
    if (file.reachesDevice) Check(file, WriteBuffer(file), place);
}

int Length(const char* text) {
    int n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

const char LineEnd[2] = {'\r', '\n'};

}  // namespace

void Write(TextFile& file, const Str255& text, SourcePlace place) {
    Put(file, text.chars, text.length, place);
    EndStatement(file, place);
}

void Write(TextFile& file, const char* text, SourcePlace place) {
    Put(file, text, Length(text), place);
    EndStatement(file, place);
}

void WriteChar(TextFile& file, char c, SourcePlace place) {
    Put(file, &c, 1, place);
    EndStatement(file, place);
}

void WriteInt(TextFile& file, int32_t value, SourcePlace place) {
    Write(file, DecimalText(value), place);
}

void WriteLn(TextFile& file, SourcePlace place) {
    Put(file, LineEnd, 2, place);
    EndStatement(file, place);
}

void WriteLine(TextFile& file, const Str255& text, SourcePlace place) {
    Put(file, text.chars, text.length, place);
    Put(file, LineEnd, 2, place);
    EndStatement(file, place);
}

void WriteLine(TextFile& file, const char* text, SourcePlace place) {
    Put(file, text, Length(text), place);
    Put(file, LineEnd, 2, place);
    EndStatement(file, place);
}

void Flush(TextFile& file, SourcePlace place) {
    Check(file, WriteBuffer(file), place);
}

void Rewrite(TextFile& file, const char* asciizName, SourcePlace place) {
    uint16_t handle = 0;
    uint16_t error = DosCreateFile(asciizName, handle);
    if (error != 0) RunError(error, place);
    InitFile(file, handle);
}

void Close(TextFile& file, SourcePlace place) {
    if (!file.isOpen) return;
    Flush(file, place);
    DosCloseHandle(file.handle);
    file.isOpen = false;
}

void Halt(uint8_t exitCode, SourcePlace place) {
    Flush(Output, place);
    DosExit(exitCode);
}

void RunError(uint16_t errorNumber, SourcePlace place) {
    // What standard output already holds goes out before the report; when it is
    // standard output that failed, its pending bytes are lost with it.
    uint16_t ignored = 0;
    WriteBuffer(Output);
    Str255 report = Text("Runtime error ");
    Append(report, static_cast<char>('0' + errorNumber / 100 % 10));
    Append(report, static_cast<char>('0' + errorNumber / 10 % 10));
    Append(report, static_cast<char>('0' + errorNumber % 10));
    Append(report, " at ");
    Append(report, place.file);
    Append(report, ':');
    Append(report, DecimalText(place.line));
    Append(report, "\r\n");
    DosWriteHandle(StandardOutputHandle, report.chars, report.length, ignored);
    DosExit(static_cast<uint8_t>(errorNumber));
}

void RunProgram(void (*program)()) {
    InitFile(Output, StandardOutputHandle);
    program();
    Halt(0);
}
