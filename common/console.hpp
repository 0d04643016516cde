// Text for standard output (--help, --version), checked: a program whose
// text could not be written says so by its exit status.
#pragma once

namespace common {

// Writes `text` and flushes; false when any of it could not be written.
bool printChecked(const char* text);

}  // namespace common
