// Test helpers: WAV files written from code, with the layouts the decoder must read.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace audiotest {

struct WavFormat {
    int format = 3;  // 1 PCM, 3 float
    int bits = 32;
    int channels = 1;
    int rate = 48000;
    bool extensible = false;  // the format given in a WAVE_FORMAT_EXTENSIBLE chunk
    bool oddChunk = false;    // an odd-sized chunk (with its pad byte) before the data
};

inline void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void putTag(std::vector<std::uint8_t>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

/// A WAV file of interleaved samples in -1..1.
inline std::vector<std::uint8_t> makeWav(const WavFormat& s, const std::vector<float>& samples) {
    std::vector<std::uint8_t> data;
    for (float v : samples) {
        if (s.format == 3 && s.bits == 32) {
            std::uint32_t u;
            std::memcpy(&u, &v, 4);
            put32(data, u);
        } else if (s.format == 3) {
            double d = v;
            std::uint64_t u;
            std::memcpy(&u, &d, 8);
            put32(data, static_cast<std::uint32_t>(u));
            put32(data, static_cast<std::uint32_t>(u >> 32));
        } else if (s.bits == 8) {
            data.push_back(static_cast<std::uint8_t>(std::lround(v * 127) + 128));
        } else {
            double scale = std::ldexp(1.0, s.bits - 1) - 1;
            auto q = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::llround(v * scale)));
            for (int k = 0; k < s.bits / 8; ++k) data.push_back((q >> (8 * k)) & 0xFF);
        }
    }
    std::vector<std::uint8_t> fmt;
    int blockAlign = s.channels * s.bits / 8;
    put16(fmt, s.extensible ? 0xFFFE : s.format);
    put16(fmt, s.channels);
    put32(fmt, s.rate);
    put32(fmt, s.rate * blockAlign);
    put16(fmt, blockAlign);
    put16(fmt, s.bits);
    if (s.extensible) {
        put16(fmt, 22);
        put16(fmt, s.bits);
        put32(fmt, s.channels == 2 ? 3 : 4);
        put16(fmt, s.format);  // the sub-format GUID starts with the format code
        const std::uint8_t rest[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), rest, rest + 14);
    }
    std::vector<std::uint8_t> body;
    putTag(body, "WAVE");
    putTag(body, "fmt ");
    put32(body, static_cast<std::uint32_t>(fmt.size()));
    body.insert(body.end(), fmt.begin(), fmt.end());
    if (s.oddChunk) {
        putTag(body, "LIST");
        put32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});  // 3 bytes and the pad byte
    }
    putTag(body, "data");
    put32(body, static_cast<std::uint32_t>(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    std::vector<std::uint8_t> file;
    putTag(file, "RIFF");
    put32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

/// `frames` frames of one value, as a mono clip: easy to read back in a mix.
inline std::vector<float> constant(long long frames, float value) {
    return std::vector<float>(static_cast<std::size_t>(frames), value);
}

}  // namespace audiotest
