#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A text slot of an auction record: one length byte and up to 255 single-byte characters
// (Windows-1252, as the site delivers them). Longer text is cut to 255 characters when stored.
class ShortString final
{
public:
    static constexpr std::size_t Capacity = 255;

    ShortString() = default;
    ShortString(std::string_view text) { assign(text); } // NOLINT: implicit by design, like a string

    ShortString& operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }

    void assign(std::string_view text)
    {
        const std::size_t n = text.size() < Capacity ? text.size() : Capacity;
        if (n > 0)
            std::memmove(m_chars, text.data(), n);
        m_length = static_cast<std::uint8_t>(n);
    }

    void clear() { m_length = 0; }
    bool empty() const { return m_length == 0; }
    std::size_t size() const { return m_length; }
    const char* data() const { return m_chars; }

    std::string_view view() const { return {m_chars, m_length}; }
    std::string str() const { return std::string(m_chars, m_length); }
    operator std::string_view() const { return view(); } // NOLINT

    friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }

private:
    std::uint8_t m_length = 0;
    char m_chars[Capacity] = {};
};

static_assert(sizeof(ShortString) == 256, "a text slot is 256 bytes: length byte and 255 characters");
