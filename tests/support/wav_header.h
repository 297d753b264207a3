// The 44-byte header of the mixer's --wav file, byte by byte: 16-bit stereo
// PCM at 44100 Hz, its sizes those of the file. Written out here rather
// than read back by the code that wrote it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

inline void expect_mixer_wav_header(const std::vector<uint8_t>& wav) {
    ASSERT_GE(wav.size(), 44u);
    auto le32 = [](size_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    std::vector<uint8_t> want = {'R', 'I', 'F', 'F'};
    for (uint8_t b : le32(wav.size() - 8)) want.push_back(b);  // RIFF size: the file less 8
    const uint8_t format[] = {
        'W',  'A',  'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,  // fmt chunk of 16 bytes
        1,    0,                                                // PCM
        2,    0,                                                // channels
        0x44, 0xAC, 0,   0,                                     // 44100 Hz
        0x10, 0xB1, 2,   0,                                     // 176400 bytes a second
        4,    0,                                                // block align: 2 channels x 2 bytes
        16,   0,                                                // bits
        'd',  'a',  't', 'a',
    };
    want.insert(want.end(), std::begin(format), std::end(format));
    for (uint8_t b : le32(wav.size() - 44)) want.push_back(b);  // data size
    EXPECT_EQ(std::vector<uint8_t>(wav.begin(), wav.begin() + 44), want);
    EXPECT_EQ((wav.size() - 44) % 4, 0u) << "whole frames";
}
