// The browser's side of the web sound device (web_audio_backend.cpp): the game's voices mixed
// on the page's audio thread, in an AudioWorklet, so that a slow game frame on the main thread
// never leaves the device without sound. Clips arrive once, a frame's changes to the voices
// once a frame, as the engine's device mixer takes them (engine/audio/device_mixer.cpp): the
// same voices, the same interpolation, each frame's changes kept at their distance in game time
// up to a hold. Without AudioWorklet (an older browser, a page not served securely) the same
// mixer runs in a ScriptProcessorNode on the main thread.
// Linked ahead of the game's code (--pre-js); its source text is what the worklet loads.
var quindrelSoundMixer = function () {
  // A command is ten numbers: kind, slot, generation, clip, owner, gain, volume, pitch, flags
  // (1 mute, 2 loop), seconds. Kinds as VoiceCommand::Kind.
  var START = 0, STOP = 1, SET_TIME = 2, SET_LOOP = 3, OWNER = 4, STOP_OWNER = 5, FIELDS = 10;
  var MOST_WAITING = 300;

  function Mixer(rate, voices, hold) {
    this.rate = rate;
    this.hold = hold;
    this.clips = new Map(); // id -> {samples, channels, rate, frames}
    this.voices = [];
    for (var i = 0; i < voices; ++i) this.voices.push({ active: false, gen: 0, order: 0 });
    this.order = 1;
    this.frames = []; // {frame, stamp, commands}
    this.due = -1;
    this.anchored = false;
    this.anchorStamp = 0;
    this.anchorAt = 0;
    this.mixed = 0;
    this.figures = { framesApplied: 0, framesMixed: 0, aheadTotal: 0, aheadMost: 0, lastSoundFrame: 0, lastSoundAhead: 0, late: 0 };
  }

  // A clip {clip, samples, channels, rate}, a frame's changes {frame, stamp, commands} or
  // {restart: true} (the device started again: frames are placed afresh).
  Mixer.prototype.take = function (message) {
    if (message.clip !== undefined) {
      var frames = Math.floor(message.samples.length / message.channels);
      this.clips.set(message.clip, { samples: message.samples, channels: message.channels, rate: message.rate, frames: frames });
    } else if (message.frame !== undefined) {
      this.frames.push(message);
      // A context that does not play (no gesture yet) takes no frame: beyond a few seconds of
      // them, the oldest are made at once rather than kept.
      while (this.frames.length > MOST_WAITING) this.applyDue(this.mixed, this.mixed, 0, true);
    } else if (message.restart) {
      this.anchored = false;
      this.due = -1;
    }
  };

  Mixer.prototype.find = function (slot, gen) {
    var v = this.voices[slot];
    return v && v.active && v.gen === gen ? v : null;
  };

  function finite(x, otherwise) { return isFinite(x) ? x : otherwise; }

  Mixer.prototype.setPitch = function (v, pitch) {
    v.pitch = isFinite(pitch) ? Math.max(pitch, 0) : 1;
    v.step = (v.pitch * v.clip.rate) / this.rate;
  };

  Mixer.prototype.setTime = function (v, seconds) {
    var pos = isFinite(seconds) ? seconds * v.clip.rate : 0;
    // A place past the end stays inside it, as the clip's last frame.
    v.pos = Math.min(Math.max(pos, 0), v.clip.frames - 1e-9);
  };

  Mixer.prototype.apply = function (c, at) {
    var kind = c[at], slot = c[at + 1], gen = c[at + 2], v;
    if (kind === START) {
      var clip = this.clips.get(c[at + 3]);
      if (!clip || !clip.frames || slot >= this.voices.length) return false;
      v = this.voices[slot] = { active: true, gen: gen, order: this.order++, clip: clip, owner: c[at + 4],
        gain: Math.max(finite(c[at + 5], 0), 0), volume: Math.min(Math.max(finite(c[at + 6], 0), 0), 1),
        mute: (c[at + 8] & 1) !== 0, loop: (c[at + 8] & 2) !== 0, pos: 0, step: 1, pitch: 1 };
      this.setPitch(v, c[at + 7]);
      this.setTime(v, c[at + 9]);
      return !v.mute && v.gain > 0 && v.volume > 0;
    }
    var i;
    if (kind === STOP) { if ((v = this.find(slot, gen))) { v.active = false; v.clip = null; } }
    else if (kind === SET_TIME) { if ((v = this.find(slot, gen))) this.setTime(v, c[at + 9]); }
    else if (kind === SET_LOOP) { if ((v = this.find(slot, gen))) v.loop = (c[at + 8] & 2) !== 0; }
    else if (kind === OWNER) {
      for (i = 0; i < this.voices.length; ++i) {
        v = this.voices[i];
        if (!v.active || v.owner !== c[at + 4]) continue;
        v.volume = Math.min(Math.max(finite(c[at + 6], 0), 0), 1);
        v.mute = (c[at + 8] & 1) !== 0;
        this.setPitch(v, c[at + 7]);
      }
    } else if (kind === STOP_OWNER) {
      for (i = 0; i < this.voices.length; ++i) {
        v = this.voices[i];
        if (v.active && v.owner === c[at + 4]) { v.active = false; v.clip = null; }
      }
    }
    return false;
  };

  // Makes the next frame's changes when their place has come (or `now`); false when none is due
  // at `position`. A frame keeps its distance in game time from the one before, waiting no
  // longer than the hold after its block began, and nothing goes back in time.
  Mixer.prototype.applyDue = function (position, blockStart, waiting, now) {
    if (!this.frames.length) return false;
    var f = this.frames[0];
    if (now || this.frames[this.frames.length - 1].stamp - f.stamp > this.hold) {
      this.due = position; // behind newer frames by more than the hold: stale, made at once
    } else if (this.due < 0) {
      var wanted = this.anchored ? this.anchorAt + (f.stamp - this.anchorStamp) : position;
      if (wanted < position) this.figures.late++;
      this.due = Math.min(Math.max(wanted, position), Math.max(position, blockStart + this.hold));
    }
    if (this.due > position) return false;
    var sounded = false;
    for (var at = 0; at + FIELDS <= f.commands.length; at += FIELDS) sounded = this.apply(f.commands, at) || sounded;
    var ahead = waiting + position - blockStart, g = this.figures;
    g.framesApplied++;
    g.aheadTotal += ahead;
    g.aheadMost = Math.max(g.aheadMost, ahead);
    if (sounded) { g.lastSoundFrame = f.frame; g.lastSoundAhead = ahead; }
    this.anchored = true;
    this.anchorStamp = f.stamp;
    this.anchorAt = position;
    this.due = -1;
    this.frames.shift();
    return true;
  };

  Mixer.prototype.mixVoice = function (v, left, right, from, to) {
    var s = v.clip.samples, n = v.clip.frames, ch = v.clip.channels;
    // A muted voice goes on in silence, so that it ends when it would have.
    var gain = v.mute ? 0 : v.gain * v.volume, pos = v.pos, j, i, t, a, b;
    for (j = from; j < to; ++j) {
      if (pos >= n) {
        if (!v.loop) break;
        pos = pos % n;
      }
      i = Math.floor(pos);
      t = pos - i;
      // The last frame of the clip leads to its first (looping) or to silence.
      var next = i + 1 < n ? i + 1 : v.loop ? 0 : -1;
      if (ch === 1) {
        a = s[i]; b = next < 0 ? 0 : s[next];
        var m = (a + (b - a) * t) * gain;
        left[j] += m; right[j] += m;
      } else {
        a = s[2 * i]; b = next < 0 ? 0 : s[2 * next];
        left[j] += (a + (b - a) * t) * gain;
        a = s[2 * i + 1]; b = next < 0 ? 0 : s[2 * next + 1];
        right[j] += (a + (b - a) * t) * gain;
      }
      pos += v.step;
    }
    v.pos = pos;
    if (!v.loop && pos >= n) { v.active = false; v.clip = null; }
  };

  // Mixes `frames` frames into the two channels (cleared first); `waiting` is the sound mixed
  // before and not yet played, for the figures.
  Mixer.prototype.mix = function (left, right, frames, waiting) {
    left.fill(0);
    right.fill(0);
    var start = this.mixed, done = 0;
    while (done < frames) {
      while (this.applyDue(start + done, start, waiting)) {}
      var until = frames;
      if (this.due >= 0 && this.due < start + frames) until = this.due - start;
      for (var k = 0; k < this.voices.length; ++k)
        if (this.voices[k].active) this.mixVoice(this.voices[k], left, right, done, until);
      done = until;
    }
    this.mixed += frames;
    this.figures.framesMixed = this.mixed;
  };

  if (typeof registerProcessor === "function" && typeof AudioWorkletProcessor === "function") {
    class QuindrelMixer extends AudioWorkletProcessor {
      constructor(options) {
        super();
        var o = options.processorOptions;
        this.mixer = new Mixer(sampleRate, o.voices, o.hold);
        this.calls = 0;
        this.last = -1;
        this.skipped = 0;
        var self = this;
        this.port.onmessage = function (e) {
          var m = e.data;
          if (m.batch) for (var i = 0; i < m.batch.length; ++i) self.mixer.take(m.batch[i]);
          else self.mixer.take(m);
        };
      }
      process(inputs, outputs) {
        var out = outputs[0];
        var right = out.length > 1 ? out[1] : new Float32Array(out[0].length);
        var before = this.mixer.figures.lastSoundFrame;
        // The rendering thread asks for each quantum in turn; a frame counter that jumps says
        // the device went without.
        if (this.last >= 0 && currentFrame !== this.last + out[0].length) this.skipped++;
        this.last = currentFrame;
        this.mixer.mix(out[0], right, out[0].length, 0);
        // The figures go to the page now and then, and whenever a sound was started.
        if (++this.calls % 32 === 0 || this.mixer.figures.lastSoundFrame !== before) {
          var f = Object.assign({ skipped: this.skipped }, this.mixer.figures);
          this.port.postMessage(f);
        }
        return true;
      }
    }
    registerProcessor("quindrel-mixer", QuindrelMixer);
  }
  return Mixer;
};
