#pragma once
// SHA-256 (FIPS 180-4), fed piece by piece, for comparing the bytes of copies.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrel {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 final {
public:
    Sha256();
    void add(const void* data, std::size_t size);
    // The digest of everything added; the object is spent afterwards.
    Sha256Digest finish();

private:
    void block(const std::uint8_t* data);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_buffer{};
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;  // bytes added
};

// The digest in lower-case hexadecimal.
std::string hexOf(const Sha256Digest& digest);

}  // namespace tavrel
