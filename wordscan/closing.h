// The end of a normal run: where the results went, and the footer with the
// date, the time and how long the run took.
#pragma once
#include "clock.h"

// True when standard output is not the console output device (a file, a pipe,
// the null device, a printer). A failed request ends the run with its message,
// which names this check PIPEDOFN, as ZEMBRIX's message always has: the name
// users and their batch files have seen, kept in the text alone.
bool OutputRedirected();
// "DATE: ", the date, a blank and the time, on the console, no line end.
void WriteDateStamp();
// "ELAPSED: " and hh:mm:ss.cc since startSeconds, on the console, no line end.
void WriteElapsed(Hundredths startSeconds);
// The redirect notice when it applies, an empty line and the footer line with
// the time elapsed since startSeconds.
void WriteClosingMessages(Hundredths startSeconds);
