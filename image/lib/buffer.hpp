// Large zero-filled byte buffers, asked to sit in huge pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace smsimage {

// Makes `buffer` `size` zero bytes. A 4096 x 4096 image needs 16 MiB of
// pixels; in 4 KiB pages filling them costs four thousand page faults, in
// 2 MiB pages eight.
void makeBuffer(std::vector<uint8_t>& buffer, size_t size);

}  // namespace smsimage
