// The command loop that runs until the game loop exists: each line is a command or, failing that, reported
// as an illegal move. Replace it with the game loop.
#pragma once

namespace tolvak {

[[noreturn]] void RunCommandLoop();

}  // namespace tolvak
