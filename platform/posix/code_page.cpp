#include "code_page.h"

namespace {

// The characters of bytes 80h to FFh; below 80h code page 437 is ASCII.
const uint16_t UpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The code point at `from`, and how many bytes it takes; 0 for a byte that
// does not start a well-formed UTF-8 sequence of at most three bytes (code
// page 437 holds nothing beyond U+FFFF).
int DecodeUtf8(const uint8_t* from, uint32_t& codePoint) {
    uint8_t lead = from[0];
    if (lead < 0x80) return codePoint = lead, 1;
    int length = lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead >= 0xF0) return 0;
    codePoint = lead & (length == 2 ? 0x1F : 0x0F);
    for (int i = 1; i < length; ++i) {
        if ((from[i] & 0xC0) != 0x80) return 0;
        codePoint = codePoint << 6 | (from[i] & 0x3F);
    }
    bool overlong = length == 3 && codePoint < 0x800;
    bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return overlong || surrogate ? 0 : length;
}

}  // namespace

int Cp437ToUtf8(uint8_t c, char* into) {
    if (c < 0x80) return into[0] = static_cast<char>(c), 1;
    uint16_t codePoint = UpperHalf[c - 0x80];
    if (codePoint < 0x800) {
        into[0] = static_cast<char>(0xC0 | codePoint >> 6);
        into[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    into[0] = static_cast<char>(0xE0 | codePoint >> 12);
    into[1] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    into[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
}

bool Utf8ToCp437(const char* from, char* into, size_t& length) {
    const uint8_t* at = reinterpret_cast<const uint8_t*>(from);
    length = 0;
    while (*at != 0) {
        uint32_t codePoint = 0;
        int taken = DecodeUtf8(at, codePoint);
        if (taken == 0) return false;
        at += taken;
        if (codePoint < 0x80) {
            into[length++] = static_cast<char>(codePoint);
            continue;
        }
        int found = 0;
        while (found < 128 && UpperHalf[found] != codePoint) ++found;
        if (found == 128) return false;
        into[length++] = static_cast<char>(0x80 + found);
    }
    return true;
}
