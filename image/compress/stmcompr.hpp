// Name tables to the "STM" compressed format, the one the console-side loader
// writes straight into the screen's name table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Name-table entries in reading order (bits 13-15 clear), width in entries
// 1..256, entries.size() a multiple of width -> the "STM" name-table format.
// The stream is the shortest one the format allows (a shortest path over the
// entries, linear in their number). Throws std::invalid_argument when an
// argument breaks those rules, or for 2^26 entries or more.
std::vector<uint8_t> stmCompress(const std::vector<uint16_t>& entries, size_t width);
