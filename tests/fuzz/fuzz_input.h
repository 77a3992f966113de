#pragma once
// Splits a fuzzer's bytes into the values a target needs.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace tavrel::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // The next n bytes as a number (zeros past the end).
    std::uint64_t number(std::size_t n) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < n; ++i) {
            value = (value << 8) | (m_pos < m_size ? m_data[m_pos++] : 0u);
        }
        return value;
    }
    // Text up to the next NUL byte, or the rest.
    std::string text() {
        std::string out;
        while (m_pos < m_size && m_data[m_pos] != 0) {
            out.push_back(static_cast<char>(m_data[m_pos++]));
        }
        if (m_pos < m_size) {
            ++m_pos;
        }
        return out;
    }
    std::string rest() {
        std::string out(reinterpret_cast<const char*>(m_data) + m_pos, m_size - m_pos);
        m_pos = m_size;
        return out;
    }

private:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
};

}  // namespace tavrel::fuzz
