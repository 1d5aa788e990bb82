/*
 * Appends little-endian integers and IEEE doubles to a QByteArray, patches them over bytes already
 * there, and reads them back from raw byte pointers, low byte first. The put functions grow the
 * array; set16 and set32 only overwrite, so the caller must have appended room first.
 */
#pragma once
#include <QByteArray>
#include <cstdint>
#include <cstring>

// Little-endian bytes for the .xls container and records and the .mdb pages.
namespace exchange::bytes {

inline void put8(QByteArray& out, unsigned v) { out.append(static_cast<char>(v & 0xFF)); }
inline void put16(QByteArray& out, unsigned v)
{
    put8(out, v);
    put8(out, v >> 8);
}
inline void put32(QByteArray& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
inline void putDouble(QByteArray& out, double v)
{
    std::uint64_t bits;
    // The double's bit pattern is copied into a 64-bit integer and written low 32 bits first, then
    // high 32 bits; getDouble reverses this.
    std::memcpy(&bits, &v, sizeof bits);
    put32(out, static_cast<std::uint32_t>(bits));
    put32(out, static_cast<std::uint32_t>(bits >> 32));
}
// Both at and at + 1 must already lie inside out; nothing is appended here.
inline void set16(QByteArray& out, qsizetype at, unsigned v)
{
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void set32(QByteArray& out, qsizetype at, std::uint32_t v)
{
    set16(out, at, v & 0xFFFF);
    set16(out, at + 2, v >> 16);
}

// Reads that the caller has bounds-checked.
inline unsigned get8(const unsigned char* p) { return p[0]; }
inline unsigned get16(const unsigned char* p) { return p[0] | (p[1] << 8); }
inline std::uint32_t get32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline double getDouble(const unsigned char* p)
{
    const std::uint64_t bits = get32(p) | (static_cast<std::uint64_t>(get32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace exchange::bytes
