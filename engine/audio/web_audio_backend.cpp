/*
 * Hands the game's voice changes to a mixer in the page, which makes the sound. post() gathers a
 * frame's changes as plain numbers; advance() moves the game's own voices on, sends the batch with
 * a frame number and the game time, and empties it. A clip is sent once, at the first start that
 * names it, and so ahead of the frame that plays it. In the page, clips and frames go through one
 * send function that holds them until a mixer can take them. Its state is one Module object made
 * by the constructor, which the other page calls rely on.
 */
#include "engine/audio/web_audio_backend.hpp"

#include <emscripten.h>

#include <stdexcept>
#include <string>

#include "engine/audio/headless_audio.hpp"

namespace {

constexpr int kFields = 10;  // a command's numbers, as web_audio_mixer.js reads them

// clang-format off
// `quindrelSoundMixer` is web_audio_mixer.js, linked ahead of the code: its own text is the
// worklet's module.
EM_JS(int, web_audio_open, (int voices, int hold), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var ctx;
    try { ctx = new Context({ latencyHint: "interactive" }); } catch (e) { return 0; }
    var s = Module.quindrelSound = { ctx: ctx, node: null, mixer: null, waiting: [], figures: null, worklet: false };
    // Until the audio thread runs (its module loading, no gesture yet), what it is sent waits
    // here, and the frames' changes are joined into one: a page left untouched keeps no more
    // than the changes made meanwhile.
    s.send = function (message, transfer) {
        if (s.mixer) { s.mixer.take(message); return; }
        // The waiting list must be empty as well, or this message would overtake older ones still
        // held there.
        if (s.node && ctx.state === "running" && !s.waiting.length) {
            s.node.port.postMessage(message, transfer || []);
            return;
        }
        var last = s.waiting[s.waiting.length - 1];
        // Only neighbouring frame messages are joined. A clip between them keeps them apart, so it
        // still arrives before the frame that starts it. Frames 7 and 8 with 20 and 10 numbers
        // become one message of 30, numbered 8.
        if (message.frame !== undefined && last && last.frame !== undefined) {
            var joined = new Float64Array(last.commands.length + message.commands.length);
            joined.set(last.commands);
            joined.set(message.commands, last.commands.length);
            last.commands = joined;
            last.frame = message.frame;
            last.stamp = message.stamp;
            return;
        }
        s.waiting.push(message);
    };
    s.flush = function () {
        // Called both when the context changes state and when the worklet is ready, since either
        // can come last; the list goes out once both conditions hold.
        if (!s.node || s.mixer || ctx.state !== "running" || !s.waiting.length) return;
        s.node.port.postMessage({ batch: s.waiting });
        s.waiting = [];
    };
    ctx.addEventListener("statechange", s.flush);
    var onMainThread = function (why) {
        console.warn("the sound mixes on the page's main thread: " + why);
        var Mixer = quindrelSoundMixer();
        var m = new Mixer(ctx.sampleRate, voices, hold);
        // The held messages are replayed in their order, so the mixer knows each clip before a
        // frame names it.
        for (var i = 0; i < s.waiting.length; ++i) m.take(s.waiting[i]);
        s.waiting = [];
        s.mixer = m;
        // No inputs and two output channels; 512 frames are about 10.7 ms at 48000 Hz.
        var node = ctx.createScriptProcessor(512, 0, 2);
        node.onaudioprocess = function (e) {
            var b = e.outputBuffer;
            m.mix(b.getChannelData(0), b.getChannelData(1), b.length, 0);
            s.figures = m.figures;
        };
        node.connect(ctx.destination);
        s.node = node;
    };
    if (!ctx.audioWorklet || typeof AudioWorkletNode !== "function") {
        onMainThread("no AudioWorklet");
        return ctx.sampleRate;
    }
    var url = URL.createObjectURL(new Blob(["(" + quindrelSoundMixer.toString() + ")();"], { type: "text/javascript" }));
    ctx.audioWorklet.addModule(url).then(function () {
        // Loading ends after web_audio_open() has returned, and messages wait until then. A throw
        // in here, as when the node cannot be made, reaches the catch below and moves the mixing
        // to the main thread.
        var node = new AudioWorkletNode(ctx, "quindrel-mixer", {
            numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
            processorOptions: { voices: voices, hold: hold } });
        node.port.onmessage = function (e) { s.figures = e.data; };
        node.connect(ctx.destination);
        s.node = node;
        s.worklet = true;
        // The context may be running already, and then no state change would come to send what
        // waits.
        s.flush();
    }).catch(function (e) { onMainThread(String(e)); });
    return ctx.sampleRate;
});
// The shift by 2 turns a byte address into an index of 4-byte floats. slice() copies the samples
// out of the program's memory, so the copy's buffer can be transferred to the audio thread while
// the clip stays intact.
EM_JS(void, web_audio_clip, (int id, const float* samples, int count, int channels, int rate), {
    var copy = HEAPF32.slice(samples >> 2, (samples >> 2) + count);
    Module.quindrelSound.send({ clip: id, samples: copy, channels: channels, rate: rate }, [copy.buffer]);
});
EM_JS(void, web_audio_frame, (double frame, double stamp, const double* commands, int count), {
    var copy = HEAPF64.slice(commands >> 3, (commands >> 3) + count);
    Module.quindrelSound.send({ frame: frame, stamp: stamp, commands: copy }, [copy.buffer]);
});
// The restart is sent before the resume. While the context is suspended, a worklet's restart waits
// behind the frames posted meanwhile and goes out with them when the state changes. The empty
// catches keep a refused suspend or resume from becoming an unhandled rejection.
EM_JS(void, web_audio_pause, (int paused), {
    var s = Module.quindrelSound;
    if (paused) { s.ctx.suspend().catch(function () {}); return; }
    s.send({ restart: true });
    s.ctx.resume().catch(function () {});
});
// clang-format on

}  // namespace

namespace engine {

WebAudioBackend::WebAudioBackend(WebAudioSettings settings) : settings_(settings) {
    // Checked before the page is touched, so refused settings open no audio context.
    if (settings.voices < 1 || settings.voices > 4096 || settings.holdFrames < 0 ||
        settings.holdFrames > 48000)
        throw std::runtime_error(
            "web audio settings out of range: " + std::to_string(settings.voices) +
            " voices, hold " + std::to_string(settings.holdFrames) + " frames");
    rate_ = web_audio_open(settings.voices, settings.holdFrames);
    // The page returns 0 when it has no AudioContext or making one throws.
    if (rate_ <= 0) throw std::runtime_error("this browser gives the page no Web Audio");
}

double WebAudioBackend::clipId(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip) return -1;
    auto it = clips_.find(clip.get());
    if (it != clips_.end()) return it->second.first;
    // Entries are not removed from the map, so its size plus one gives 1, 2, 3 and so on without
    // repeats.
    const int id = static_cast<int>(clips_.size()) + 1;
    clips_.emplace(clip.get(), std::pair{id, clip});
    web_audio_clip(id, clip->samples.data(), static_cast<int>(clip->samples.size()), clip->channels,
                   clip->sampleRate);
    return id;
}

void WebAudioBackend::post(const VoiceCommand& c) {
    const VoiceStart& v = c.voice;
    const bool start = c.kind == VoiceCommand::Kind::start;
    const double clip = start ? clipId(v.clip) : -1;
    // An owner is compared only: its address stands for it, exactly, as a number.
    const double fields[kFields] = {static_cast<double>(c.kind),
                                    static_cast<double>(c.id.slot),
                                    static_cast<double>(c.id.generation),
                                    clip,
                                    static_cast<double>(reinterpret_cast<std::uintptr_t>(v.owner)),
                                    v.gain,
                                    v.volume,
                                    v.pitch,
                                    static_cast<double>((v.mute ? 1 : 0) | (v.loop ? 2 : 0)),
                                    v.startSeconds};
    // Three changes make 30 numbers in a row. Mute and loop share one number as bits, so both
    // together give 3.
    commands_.insert(commands_.end(), fields, fields + kFields);
    // Serves the figures only: a start that is muted or at zero volume is sent like the others but
    // not counted as heard.
    if (start && v.clip && !v.clip->empty() && !v.mute && v.gain > 0 && v.volume > 0)
        sounded_ = true;
}

void WebAudioBackend::advance(AudioMixer& mixer, long long frames) {
    mixer.skip(frames);
    const long long number = ++stats_.framesPosted;
    // Sent even without changes, so the page hears of each frame. The stamp is the game time
    // before this frame's length is added: with steps of 800 frames it runs 0, 800, 1600.
    web_audio_frame(static_cast<double>(number), static_cast<double>(gameFrames_), commands_.data(),
                    static_cast<int>(commands_.size()));
    if (sounded_) {
        stats_.lastSoundFrame = number;
        stats_.lastSoundPostedAt = std::chrono::steady_clock::now();
    }
    // The page took its own copy during the call, so the numbers can go; the vector keeps its
    // storage for the next frame.
    commands_.clear();
    sounded_ = false;
    gameFrames_ += frames;
}

void WebAudioBackend::setPaused(bool paused) {
    web_audio_pause(paused ? 1 : 0);
}

AudioMixer& installWebAudio(Engine& engine, WebAudioSettings settings) {
    std::unique_ptr<AudioBackend> backend;
    try {
        backend = std::make_unique<WebAudioBackend>(settings);
    } catch (const std::exception& e) {
        // Settings out of range end here too, not just a browser without Web Audio.
        engine.log(std::string("audio: ") + e.what() + "; the game runs silent", LogLevel::Warning);
        HeadlessAudioSettings silent;
        silent.keepFrames = 0;
        backend = std::make_unique<HeadlessAudioBackend>(silent);
    }
    AudioMixerSettings mixer;
    // The page's mixer was opened with the same number, so a slot means the same voice on both
    // sides.
    mixer.voices = settings.voices;
    return engine.setService(std::make_unique<AudioMixer>(engine, std::move(backend), mixer));
}

WebAudioBackend* webAudioBackend(Engine& engine) {
    auto* mixer = engine.findService<AudioMixer>();
    return mixer ? dynamic_cast<WebAudioBackend*>(&mixer->backend()) : nullptr;
}

}  // namespace engine
