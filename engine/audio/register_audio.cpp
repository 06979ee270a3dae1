/*
 * Hands AudioSource to the registry: each scene field is decoded from JSON into a plain value and
 * passed to the matching setter, while Play, Stop and PlayOneShot are bound straight to member
 * functions.
 */
#include "engine/audio/register_audio.hpp"

#include "engine/audio/audio_source.hpp"

namespace engine {

namespace {

// A scene value goes through the setter, which clamps it the way code calls do.
template <class V>
auto through(void (AudioSource::*set)(V)) {
    using Plain = std::remove_cvref_t<V>;
    return [set](AudioSource& s, const nlohmann::json& j, FieldContext& ctx) {
        // Setters may take a const reference, so the value is decoded into a local of the bare
        // type, starting at zero, false or empty, and then moved into the call.
        Plain value{};
        FieldCodec<Plain>::read(value, j, ctx);
        (s.*set)(std::move(value));
    };
}

}  // namespace

void registerAudio(Registry& registry) {
    registry.add<AudioSource>()
        .custom("clip", "string", through(&AudioSource::setClip))
        .custom("volume", "number", through(&AudioSource::setVolume))
        .custom("pitch", "number", through(&AudioSource::setPitch))
        .custom("loop", "bool", through(&AudioSource::setLoop))
        .custom("playOnAwake", "bool", through(&AudioSource::setPlayOnAwake))
        .custom("mute", "bool", through(&AudioSource::setMute))
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop)
        .op("PlayOneShot", static_cast<void (AudioSource::*)()>(&AudioSource::playOneShot));
}

}  // namespace engine
