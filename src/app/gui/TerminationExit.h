#pragma once

class TTerminationSignals;

// Ends the program cleanly when a termination signal arrives (logout, shutdown, kill, Ctrl+C):
// the main window keeps its layout and placement as on an ordinary close, every event loop
// ends, and every dialog that is open or still to be opened returns as if cancelled. A running
// test run therefore counts as not finished and nothing of it is stored; no dialog saves its
// entries. A long job running on a worker (an export, a summary) is cancelled: it stops at its
// next row and leaves no partial file. The entry sequence then tears down as usual, detaching both databases.
// Exit code: 128 + the signal's number.
void connectTerminationExit(TTerminationSignals& signals);

// The exit code for a run ended by signalNumber.
constexpr int terminationExitCode(int signalNumber)
{
    return 128 + signalNumber;
}
