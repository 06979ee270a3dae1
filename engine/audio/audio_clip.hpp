// Audio clips: a sound decoded once from WAV or Ogg Vorbis into float samples.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class Engine;

/// A file that is not a WAV or Ogg Vorbis sound the engine can play; the message says why.
class AudioDecodeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Decoded sound: interleaved float samples in -1..1 at the clip's own rate, mono or stereo.
/// An empty clip (no frames) is silence of 0 s; it is what a missing or broken file gives.
struct AudioClip {
    std::string name;  // the path it was loaded from, for messages and the trace
    int sampleRate = 48000;
    int channels = 1;  // 1 or 2
    std::vector<float> samples;

    long long frames() const { return static_cast<long long>(samples.size()) / channels; }
    /// Length in seconds at pitch 1.
    double length() const { return static_cast<double>(frames()) / sampleRate; }
    bool empty() const { return samples.empty(); }
};

/// Decodes a whole file's bytes, recognised by content: RIFF WAVE (PCM 8/16/24/32-bit integer,
/// 32/64-bit float) or Ogg Vorbis; mono or stereo. Throws AudioDecodeError.
AudioClip decodeAudio(std::span<const std::uint8_t> bytes);

/// How large a sound file may be.
constexpr std::size_t kMaxAudioFileBytes = std::size_t{32} << 20;

/// Reads and decodes the file at `path` (at most kMaxAudioFileBytes). Throws AudioDecodeError (a
/// missing file included).
AudioClip loadAudioFile(const Engine& engine, const std::string& path);

}  // namespace engine
