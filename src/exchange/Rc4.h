#pragma once
#include <QByteArray>
#include <array>
#include <cstdint>

// The RC4 stream cipher, for the workbooks that Excel 97-2003 encrypts.
// RC4 is long broken as a cipher: it is here only to read those files.
namespace exchange {

class Rc4 {
public:
    explicit Rc4(const QByteArray& key);
    // XORs bytes with the next length bytes of the key stream.
    void apply(unsigned char* bytes, qsizetype length);
    QByteArray apply(QByteArray bytes);

private:
    std::array<std::uint8_t, 256> state_{};
    std::uint8_t i_ = 0, j_ = 0;
};

}  // namespace exchange
