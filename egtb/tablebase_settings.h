// The tablebase room's settings back to their start-up values.
#pragma once

namespace tolvak {

// The cache at its default size (resized only when it differs or is allocated) and no test allocator.
// Start-up and the test fixtures call it; the registered tables stay.
void ResetTablebaseSettings();

}  // namespace tolvak
