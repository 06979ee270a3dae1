/*
 * Turns the bytes of a WAV or Ogg Vorbis file into interleaved float samples. loadAudioFile reads
 * the file and hands its bytes to decodeAudio, which picks decodeWav or decodeOgg by the leading
 * tags. Both decoders pass the channel count and rate through checkLayout before they size a
 * sample buffer, because later divisions and loops depend on those values. Unreadable and
 * undecodable files alike surface as AudioDecodeError, so a caller has one type to catch.
 */
#include "engine/audio/audio_clip.hpp"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/core/file_reader.hpp"

namespace engine {

namespace {

// Builds the value byte by byte, so the result does not depend on the host's byte order or on
// alignment. The caller must already know that two bytes are there.
std::uint32_t le16(const std::uint8_t* p) {
    return p[0] | (p[1] << 8);
}
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// False when fewer bytes remain than the tag needs, so short input needs no check beforehand. The
// tag's terminating zero is not compared.
bool startsWith(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    std::size_t n = std::strlen(tag);
    return b.size() >= at + n && std::memcmp(b.data() + at, tag, n) == 0;
}

// The rate is a long long so that an unsigned 32-bit header value arrives unwrapped: 4294967295 is
// refused as too large instead of turning into -1. Refusing zero channels and a zero rate also
// keeps AudioClip's frames() and length() from dividing by zero.
void checkLayout(int channels, long long rate) {
    if (channels < 1 || channels > 2)
        throw AudioDecodeError(std::to_string(channels) + " channels (only mono and stereo play)");
    if (rate < 1 || rate > 768000)
        throw AudioDecodeError("sample rate " + std::to_string(rate) + " Hz is out of range");
}

// A non-finite sample would turn the whole mix into noise or NaN: it becomes silence.
float finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

enum class WavFormat { Pcm = 1, Float = 3, Extensible = 0xFFFE };

AudioClip decodeWav(std::span<const std::uint8_t> b) {
    bool haveFormat = false;
    std::uint32_t format = 0, channels = 0, rate = 0, blockAlign = 0, bits = 0;
    std::span<const std::uint8_t> data;
    bool haveData = false;

    // The first chunk follows "RIFF", a four-byte size and "WAVE"; decodeAudio has matched both
    // tags, so at least 12 bytes exist.
    std::size_t at = 12;
    // Requiring a whole 8-byte chunk header keeps the subtraction for `available` from wrapping
    // below zero.
    while (at + 8 <= b.size()) {
        const std::uint8_t* chunk = b.data() + at;
        std::size_t size = le32(chunk + 4);
        std::size_t body = at + 8;
        std::size_t available = b.size() - body;
        if (startsWith(b, at, "fmt ")) {
            if (size < 16 || available < 16) throw AudioDecodeError("format chunk is too short");
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = le32(chunk + 12);
            blockAlign = le16(chunk + 20);
            bits = le16(chunk + 22);
            if (format == static_cast<std::uint32_t>(WavFormat::Extensible)) {
                // The real format is the first two bytes of the sub-format GUID.
                if (size < 40 || available < 40)
                    throw AudioDecodeError("extensible format chunk is too short");
                format = le16(chunk + 32);
            }
            haveFormat = true;
        } else if (startsWith(b, at, "data")) {
            // Writers that stream leave the size unset or too large: take what is there.
            data = b.subspan(body, std::min(size, available));
            haveData = true;
            // The walk ends at the first data chunk, so a format chunk has to come before it; one
            // placed later is not seen and the file is refused.
            break;
        }
        if (size > available) break;
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) throw AudioDecodeError("WAV file has no format chunk");
    if (!haveData) throw AudioDecodeError("WAV file has no data chunk");

    checkLayout(static_cast<int>(channels), rate);
    bool isFloat = format == static_cast<std::uint32_t>(WavFormat::Float);
    if (!(format == static_cast<std::uint32_t>(WavFormat::Pcm) &&
          (bits == 8 || bits == 16 || bits == 24 || bits == 32)) &&
        !(isFloat && (bits == 32 || bits == 64)))
        throw AudioDecodeError("WAV encoding " + std::to_string(format) + " with " +
                               std::to_string(bits) +
                               " bits is not supported (PCM 8/16/24/32-bit or 32/64-bit float)");
    std::size_t sampleBytes = bits / 8;
    // The stride between frames. A block size larger than the samples is honoured as padding, and
    // a smaller or zero one is replaced: 24-bit stereo needs 6 bytes, so a block size of 8 gives 8
    // and 0 gives 6. It cannot be zero, since channels and bits were checked above.
    std::size_t frameBytes = std::max<std::size_t>(blockAlign, channels * sampleBytes);

    AudioClip clip;
    clip.sampleRate = static_cast<int>(rate);
    clip.channels = static_cast<int>(channels);
    // Integer division drops an incomplete last frame: 10 bytes of 4-byte frames give 2 frames.
    std::size_t frames = data.size() / frameBytes;
    clip.samples.resize(frames * channels);
    float* out = clip.samples.data();
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* p = data.data() + f * frameBytes;
        for (std::uint32_t c = 0; c < channels; ++c, p += sampleBytes) {
            float v;
            if (isFloat && bits == 32) {
                std::uint32_t u = le32(p);
                std::memcpy(&v, &u, 4);
                v = finite(v);
            } else if (isFloat) {
                std::uint64_t u = le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
                double d;
                std::memcpy(&d, &u, 8);
                // Checked after narrowing, so a double too large for a float, which becomes
                // infinite, is silenced as well.
                v = finite(static_cast<float>(d));
            } else if (bits == 8) {
                // 8-bit WAV samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives
                // about 0.992.
                v = (static_cast<int>(p[0]) - 128) / 128.0f;
            } else if (bits == 16) {
                v = static_cast<std::int16_t>(le16(p)) / 32768.0f;
            } else if (bits == 24) {
                std::uint32_t u = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
                // Shifting left by 8 moves the 24-bit sign into the top bit, and the signed shift
                // back copies it down: 0xFFFFFF becomes 0xFFFFFF00, then -1.
                v = (static_cast<std::int32_t>(u << 8) >> 8) / 8388608.0f;
            } else {
                v = static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
            }
            *out++ = v;
        }
    }
    return clip;
}

struct VorbisCloser {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

AudioClip decodeOgg(std::span<const std::uint8_t> b) {
    // The decoder takes the length as an int, so a larger size would be cut by the cast below.
    if (b.size() > static_cast<std::size_t>(INT_MAX))
        throw AudioDecodeError("Ogg file is too large");
    int error = 0;
    // Owned from the start so that the decoder is closed when checkLayout throws or a buffer
    // cannot be allocated.
    std::unique_ptr<stb_vorbis, VorbisCloser> vorbis(
        stb_vorbis_open_memory(b.data(), static_cast<int>(b.size()), &error, nullptr));
    if (!vorbis)
        throw AudioDecodeError("not a readable Ogg Vorbis stream (decoder error " +
                               std::to_string(error) + ")");
    stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
    checkLayout(info.channels, info.sample_rate);

    AudioClip clip;
    clip.sampleRate = static_cast<int>(info.sample_rate);
    clip.channels = info.channels;
    // Only a reservation: the loop below decides the real length, and a reported length of 0 just
    // skips this.
    if (unsigned int expected = stb_vorbis_stream_length_in_samples(vorbis.get()))
        clip.samples.reserve(static_cast<std::size_t>(expected) * info.channels);
    constexpr int kChunkFrames = 4096;
    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * info.channels);
    for (;;) {
        // The last argument counts floats, not frames, while the result counts frames per channel;
        // hence the multiplication by the channel count when copying.
        int got = stb_vorbis_get_samples_float_interleaved(
            vorbis.get(), info.channels, chunk.data(), static_cast<int>(chunk.size()));
        if (got <= 0) break;
        for (int i = 0; i < got * info.channels; ++i) clip.samples.push_back(finite(chunk[i]));
    }
    return clip;
}

}  // namespace

// Only the content decides, not a file extension. "RIFF" alone is not enough: a RIFF file of
// another form falls through to the final error.
AudioClip decodeAudio(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw AudioDecodeError("the file is empty");
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WAVE")) return decodeWav(bytes);
    if (startsWith(bytes, 0, "OggS")) return decodeOgg(bytes);
    throw AudioDecodeError("neither a WAV nor an Ogg Vorbis file");
}

AudioClip loadAudioFile(const Engine& engine, const std::string& path) {
    std::string bytes;
    try {
        bytes = readFile(engine, path, kMaxAudioFileBytes);
    } catch (const FileReadError& e) {
        throw AudioDecodeError(e.what());
    }
    AudioClip clip = decodeAudio(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    clip.name = path;
    return clip;
}

}  // namespace engine
