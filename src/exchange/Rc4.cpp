/*
 * Implements the RC4 key schedule and keystream; an object's keystream carries on across apply
 * calls, so data must pass through it in order.
 */
#include "exchange/Rc4.h"

#include <utility>

namespace exchange {

Rc4::Rc4(const QByteArray& key)
{
    for (int n = 0; n < 256; ++n)
        state_[n] = static_cast<std::uint8_t>(n);
    // Keeps the modulo by key.size() below from dividing by zero, leaving the identity
    // permutation.
    if (key.isEmpty())
        return;
    std::uint8_t j = 0;
    for (int n = 0; n < 256; ++n) {
        j = static_cast<std::uint8_t>(j + state_[n] + static_cast<std::uint8_t>(key[n % key.size()]));
        std::swap(state_[n], state_[j]);
    }
}

void Rc4::apply(unsigned char* bytes, qsizetype length)
{
    for (qsizetype n = 0; n < length; ++n) {
        ++i_;
        j_ = static_cast<std::uint8_t>(j_ + state_[i_]);
        std::swap(state_[i_], state_[j_]);
        bytes[n] ^= state_[static_cast<std::uint8_t>(state_[i_] + state_[j_])];
    }
}

// Works on its by-value copy and returns it.
QByteArray Rc4::apply(QByteArray bytes)
{
    apply(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    return bytes;
}

}  // namespace exchange
