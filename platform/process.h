// Signals and shell commands.
#pragma once

namespace tolvak {

// A front end that closes its end of the pipe must not kill us: writes then fail quietly instead.
void IgnoreBrokenPipe();
// Protocol mode: the front end's interrupt signal is not for us.
void IgnoreInterrupt();
// Runs a command line through /bin/sh; returns its status.
int RunShellCommand(const char* command);
// Starts program (looked up like a shell would, but without one) with one argument and does not wait;
// false when it cannot be started. Children started earlier are reaped here.
bool SpawnProgram(const char* program, const char* argument);

}  // namespace tolvak
