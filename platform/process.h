// Signals and shell commands.
#pragma once

namespace tolvak {

// A front end that closes its end of the pipe must not kill us: writes then fail quietly instead.
void IgnoreBrokenPipe();
// Protocol mode: the front end's interrupt signal is not for us.
void IgnoreInterrupt();
// Runs a command line through /bin/sh; returns its status.
int RunShellCommand(const char* command);

}  // namespace tolvak
