/*
 * Hands the whole process to runTelva and returns its exit code.
 */
#include "app/gui/EntrySequence.h"

int main(int argc, char* argv[])
{
    return runTelva(argc, argv);
}
