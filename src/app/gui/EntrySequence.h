#pragma once

// The program's entry sequence: single-instance guard, application object, databases,
// settings, database chooser, main window, teardown. Returns the process exit code.
int runTelva(int argc, char* argv[]);
