/*
 * Binds scene-file names to the members of the two effect components. Plain members are bound
 * directly, while bursts, shape and simulation space go through reader functions that check the
 * JSON first. A reader refuses bad input by throwing, and it assigns to the emitter only after its
 * checks have passed, so a refused value leaves that member as it was.
 */
#include "engine/effects/register_effects.hpp"

#include "engine/effects/camera_blur.hpp"
#include "engine/effects/particle_emitter.hpp"

namespace engine {

namespace {

using nlohmann::json;

// Serves both as the reader's error text and as the description registered with the field, so the
// two agree.
constexpr std::string_view kBurstsExpected =
    "array of {\"time\": seconds >= 0, \"count\": integer >= 0}";
constexpr std::string_view kShapeExpected = "{\"angle\": degrees 0..90, \"radius\": number >= 0}";

// Collects the entries in a local list and moves it into the emitter only when all have passed, so
// one bad entry rejects the whole array. An empty array is valid and removes the existing bursts.
// Entries keep their file order; nothing here sorts them by time.
void readBursts(ParticleEmitter& e, const json& j, FieldContext&) {
    if (!j.is_array()) throwExpected(kBurstsExpected, j);
    std::vector<Burst> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const json& b = j[i];
        // The order of these tests matters: contains() comes before b["time"] because operator[]
        // on a const json object requires the key to exist. The upper limit also keeps the later
        // conversion to int in range.
        bool ok = b.is_object() && b.contains("time") && b["time"].is_number() &&
                  b["time"].get<double>() >= 0 && b.contains("count") &&
                  b["count"].is_number_integer() && b["count"].get<long long>() >= 0 &&
                  b["count"].get<long long>() <= 1000000;
        // Refuses unknown keys, so a misspelt one is reported and not ignored. An entry that has
        // already failed skips the loop, since it may not be an object and key() works only on
        // object iterators.
        for (auto it = ok ? b.begin() : b.end(); it != b.end(); ++it)
            if (it.key() != "time" && it.key() != "count") ok = false;
        if (!ok)
            throw FieldError(
                "[" + std::to_string(i) +
                "]: expected {\"time\": seconds >= 0, \"count\": integer 0..1000000}, got " +
                b.dump());
        out.push_back({b["time"].get<float>(), b["count"].get<int>()});
    }
    e.bursts = std::move(out);
}

// Starts from the emitter's current shape, so a key left out keeps its value: {"angle": 40} on a
// default emitter gives angle 40 and radius 1.
void readShape(ParticleEmitter& e, const json& j, FieldContext&) {
    if (!j.is_object()) throwExpected(kShapeExpected, j);
    ConeShape shape = e.shape;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A type of "cone" is accepted without effect; any other type ends in the error below.
        if (it.key() == "type" && it->is_string() && it->get<std::string>() == "cone") continue;
        bool number = it->is_number();
        if (it.key() == "angle" && number && it->get<double>() >= 0 && it->get<double>() <= 90)
            shape.angle = it->get<float>();
        else if (it.key() == "radius" && number && it->get<double>() >= 0)
            shape.radius = it->get<float>();
        else
            throw FieldError("expected " + std::string(kShapeExpected) + ", got \"" + it.key() +
                             "\": " + it->dump());
    }
    e.shape = shape;
}

// The match is case-sensitive, and a value that is not a string equals neither name, so it gets
// the same error.
void readSpace(ParticleEmitter& e, const json& j, FieldContext&) {
    if (j == "world")
        e.simulationSpace = SimulationSpace::World;
    else if (j == "local")
        e.simulationSpace = SimulationSpace::Local;
    else
        throw FieldError("expected \"world\" or \"local\", got " + j.dump());
}

}  // namespace

// The strings are what scene files refer to, so a member can be renamed here without breaking them
// as long as its string stays.
void registerEffects(Registry& registry) {
    registry.add<ParticleEmitter>()
        .field("startSpeed", &ParticleEmitter::startSpeed)
        .field("startLifetime", &ParticleEmitter::startLifetime)
        .field("startSize", &ParticleEmitter::startSize)
        .field("emissionRate", &ParticleEmitter::emissionRate)
        .custom("bursts", std::string(kBurstsExpected), readBursts)
        .field("duration", &ParticleEmitter::duration)
        .field("looping", &ParticleEmitter::looping)
        .field("playOnAwake", &ParticleEmitter::playOnAwake)
        .field("gravity", &ParticleEmitter::gravity)
        .custom("simulationSpace", "\"world\" or \"local\"", readSpace)
        .custom("shape", std::string(kShapeExpected), readShape)
        .field("maxParticles", &ParticleEmitter::maxParticles)
        .field("seed", &ParticleEmitter::seed)
        .field("playbackSpeed", &ParticleEmitter::playbackSpeed)
        .field("collision", &ParticleEmitter::collision)
        .field("bounce", &ParticleEmitter::bounce)
        .field("lifetimeLoss", &ParticleEmitter::lifetimeLoss)
        .field("rotationSpeed", &ParticleEmitter::rotationSpeed)
        .field("sizeSpread", &ParticleEmitter::sizeSpread)
        .field("image", &ParticleEmitter::image)
        .field("sprite", &ParticleEmitter::sprite)
        .field("color", &ParticleEmitter::color)
        .field("endColor", &ParticleEmitter::endColor)
        .field("endSize", &ParticleEmitter::endSize)
        .field("additive", &ParticleEmitter::additive)
        .field("light", &ParticleEmitter::light)
        .field("lightIntensity", &ParticleEmitter::lightIntensity)
        .op("Play", &ParticleEmitter::play)
        .op("Stop", &ParticleEmitter::stop)
        .op("Clear", &ParticleEmitter::clear);
    registry.add<CameraBlur>()
        .field("iterations", &CameraBlur::iterations)
        .field("blurSize", &CameraBlur::blurSize)
        .field("downsample", &CameraBlur::downsample);
}

}  // namespace engine
