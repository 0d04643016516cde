// Files and PNG chunks for the fuzz harnesses that build a program's input
// files out of one fuzz input.
#pragma once

#include <cstdint>
#include <string>

namespace fuzzfiles {

// The whole file; ends the harness with status 2 when it cannot be read.
std::string readAll(const std::string& path);

// The file made anew with `data`; ends the harness with status 2 on failure.
void writeAll(const std::string& path, const std::string& data);

// The file's length, or -1 when it does not exist.
long fileLength(const std::string& path);

uint32_t le32(const std::string& s, size_t at);
uint32_t be32(const std::string& s, size_t at);

// Rewrites the CRC of each chunk of a PNG file that lies whole in `image`,
// so that changed chunk contents get past the CRC check and reach the
// checks behind it. Anything but a PNG is left as it is.
void fixPngCrcs(std::string& image);

}  // namespace fuzzfiles
