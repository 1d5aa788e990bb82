#pragma once
#include <cstdint>

// The fixed numbers of the compound file layout, shared by the writer and
// the reader of the container.
namespace exchange::cfb {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr int kHeaderDifat = 109;            // FAT sector numbers kept in the header
constexpr int kMiniSector = 64;
constexpr std::uint32_t kMiniCutoff = 4096;  // streams shorter than this live in the mini stream

}  // namespace exchange::cfb
