// Temporary files beside the outputs, removed again on every failure: also
// when the run is ended by an interrupt, a hang-up or a termination signal
// while they exist.
#pragma once

#include <string>

// Creates an empty file named ".tilemap-XXXXXX" in `folder` and returns its
// descriptor, or -1 with errno set. Sets `path` to its name.
int createTemporary(const std::string& folder, std::string& path);

// Removes every temporary file created and not yet forgotten.
void removeTemporaries();

// The temporary files have been renamed: nothing left to remove.
void forgetTemporaries();
