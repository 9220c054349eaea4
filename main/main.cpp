/*
 * Hands the command line to ProgramMain, whose result becomes the exit status.
 */
#include "main/startup.h"

int main(int argc, char** argv) { return tolvak::ProgramMain(argc, argv); }
