// A simulated MS-DOS machine for unit tests: the test sets the command tail,
// environment, clock, memory and the answers to directory requests, runs a
// program's main flow against it, and reads back every byte written to each
// handle, the requests made and the exit code.
#pragma once
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "dos.h"

struct FakeMachine {
    // What the program finds.
    std::string commandTail;               // the characters behind the count byte
    std::vector<std::string> environment;  // "NAME=value" entries, in order
    int year = 2003, month = 12, day = 11;
    int hour = 14, minute = 5, second = 9, hundredths = 0;
    int secondsPerTimeRead = 0;            // the clock advances this much at each 2Ch
    std::vector<uint8_t> memory;           // linear address i; past the end reads FFh
    uint32_t linearRunSize = 0x10000;      // memory is read in aligned runs of this many bytes
    uint16_t standardOutputInfo = 0x80D3;  // the console, as MS-DOS reports it
    bool deviceInfoFails = false;
    long standardOutputRoom = -1;          // bytes standard output takes before it is full; -1: no limit
    uint16_t writeError = 0;               // when set, writes to standard output fail with it ...
    int failingWrites = -1;                // ... this many of them (-1: all)
    bool shortCountOnFail = false;         // ... coming back as FreeDOS fails a write after a critical
                                           // error (writeError, 150 + code): no carry, nothing written
    int criticalErrorAtRequest = 0;        // this request (1 the first), whatever it is, meets the critical
                                           // error writeError and is failed, carry set; 0: none
    std::map<std::string, uint16_t> removeResults;  // path -> error code (absent: 0)
    std::map<std::string, uint16_t> changeResults;
    std::vector<int> drives = {0, 1, 2};   // drive numbers that can be selected
    int currentDrive = 2;
    bool unixFailures = false;             // the run reports failure the Unix way
    int argumentsAsGiven = -1;             // how many arguments the system gives as they are; -1: none
    std::string givenArguments;            // ... and they, joined by one blank
    std::string refusalReason;             // the system's words for a refused path or drive request
    uint8_t systemWays = 0;                // the system's own ways (system_ways.h): 0 those of MS-DOS
    int breakAtRequest = 0;                // Ctrl-C at the start of this request (1 the first), before
                                           // anything of it is done, as MS-DOS hands it over; 0: never
    bool breakEcho = false;                // ... MS-DOS 4.0 writing "^C" CR LF into a standard output
                                           // that is a file first

    // What the program did.
    std::string output;                    // bytes written to handle 1: as a file, what it holds (a test
                                           // may fill it first: the run's pointer starts at its end)
    size_t outputPointer = 0;              // where the next write to that file goes
    std::string console;                   // bytes written to the "CON" stream
    std::vector<size_t> consoleWrites;     // ... how many each write request took
    std::string standardError;             // bytes written to handle 2
    std::string systemText;                // the bytes of those written as system text, in order
    std::vector<std::string> removed;      // paths of remove-directory requests
    std::vector<std::string> changed;      // paths of change-directory requests
    std::vector<int> selectedDrives;
    std::vector<uint32_t> memoryReads;     // addresses in the order they were read
    long linearReadsEnd = -1;              // the last address a scan announced with its run; -1: none yet
    int readsBeforeAnnouncement = 0;       // memory reads made before that
    long linearRunFirst = -1, linearRunLast = -1;  // the run of memory begun last; -1: none yet
    int readsOutsideRun = 0;               // memory reads outside it
    int setDateRequests = 0;
    int exitCode = -1;
    int writeCalls = 0;                    // write requests on handle 1
    std::vector<uint16_t> requests;        // AH << 8 | BL of every request, in order
};

// Runs `program` as the platform start-up does, on `machine`, until it ends.
void RunOnFake(FakeMachine& machine, void (*program)());
