// The Linux scan's block test between words against the classes byte by
// byte: it may only pass over bytes that cannot start a word, and must stop
// at the first that can, wherever it lies in a block or after one.
#include <gtest/gtest.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "word_start_skip.h"

namespace {

std::vector<uint8_t> Classes(bool highLetters) {
    std::vector<uint8_t> classes(256, 0);
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[static_cast<size_t>(c)] = classes[static_cast<size_t>(c + 32)] = WordStartChars | WordBodyChars;
    for (int c = '0'; c <= '9'; ++c) classes[static_cast<size_t>(c)] = WordBodyChars;
    if (highLetters)
        for (int c : {0x84, 0x86, 0x8E, 0x8F, 0x94, 0x99}) classes[static_cast<size_t>(c)] = WordStartChars | WordBodyChars;
    return classes;
}

size_t ByteByByte(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& classes) {
    size_t n = 0;
    while (n < bytes.size() && !(classes[bytes[n]] & WordStartChars)) ++n;
    return n;
}

TEST(BytesOutsideWords, StopsWhereTheClassesSayAWordMayStart) {
    for (bool high : {false, true}) {
        const std::vector<uint8_t> classes = Classes(high);
        // Each byte value at each place of three blocks and a tail, among
        // bytes that start no word (zeros, FFh, digits and punctuation).
        for (int filler : {0x00, 0xFF, int{'9'}, int{'@'}}) {
            for (int value = 0; value < 256; ++value) {
                for (size_t at = 0; at < 53; ++at) {
                    std::vector<uint8_t> bytes(53, static_cast<uint8_t>(filler));
                    bytes[at] = static_cast<uint8_t>(value);
                    EXPECT_EQ(BytesOutsideWords(bytes.data(), bytes.size(), classes.data()), ByteByByte(bytes, classes))
                        << "high letters " << high << ", byte " << value << " at " << at;
                }
            }
        }
        std::mt19937 random(7);
        for (int round = 0; round < 2000; ++round) {
            std::vector<uint8_t> bytes(random() % 90);
            // Mostly bytes outside words, so that the first word start lies anywhere.
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % 8 == 0 ? random() : 0x80 | (random() % 4));
            EXPECT_EQ(BytesOutsideWords(bytes.data(), bytes.size(), classes.data()), ByteByByte(bytes, classes));
        }
    }
}

}  // namespace
