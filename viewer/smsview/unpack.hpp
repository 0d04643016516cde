// The compressed files that tilemap writes, unpacked by the project's own
// decoders (smsdecode) into what the console's loaders would put in video
// memory. The format goes by the file's suffix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fault.hpp"

namespace smsview {

constexpr std::size_t mostTiles = 512;  // every tile number of the VDP
constexpr std::size_t tileBytes = 32;
constexpr std::size_t mostPatternBytes = mostTiles * tileBytes;
constexpr long mostRows = 2048;         // 16384 pixels, the tallest picture tilemap reads

// The suffix of a compressed pattern or name-table file, or "" for a plain
// one: the endings tilemap writes (file_formats.hpp).
std::string patternPacking(const std::string& path);
std::string namePacking(const std::string& path);

// Whether a name-table format holds its own width (.stmcompr); the others
// unpack to plain entries, --width a row.
bool packingHoldsWidth(const std::string& packing);

// The most bytes a compressed pattern file of mostTiles tiles can hold,
// the most a compressed name table of `entries` entries can hold.
std::size_t mostPackedPatternBytes(const std::string& packing);
std::size_t mostPackedNameBytes(std::size_t entries);

// The tile bytes of a compressed pattern file (a .1bpp one loaded with
// color0 and color1, Why::needsColors when they are -1). Why::unpack (with
// where it fails) for a file that does not unpack by its format's rules.
Fault unpackPatterns(const std::string& path, const std::string& packing,
                     const std::vector<uint8_t>& file, int color0, int color1,
                     std::vector<uint8_t>& tiles);

// The little-endian 16-bit entries of a plain name table's bytes;
// Why::oddNames for an odd count.
Fault entriesFrom(const std::string& path, const std::vector<uint8_t>& bytes, std::vector<uint16_t>& entries);

// The entries of a compressed name table, and its width when the format
// holds one; at most `mostEntries` of them (Why::unpack past that).
Fault unpackNames(const std::string& path, const std::string& packing,
                  const std::vector<uint8_t>& file, std::size_t mostEntries,
                  std::vector<uint16_t>& entries, int& width);

}  // namespace smsview
