#!/usr/bin/env python3
"""Synthesises the game's sound effects into game/assets/sounds/*.wav (16-bit mono, 44.1 kHz).

Every sound is made here from noise, sines and envelopes, with a fixed seed, so the files are
the same on every run. Run it again after changing a recipe.
"""
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 44100
OUT = Path(__file__).resolve().parent.parent / "game" / "assets" / "sounds"


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, v in enumerate(t):
            out[i] += v
    return out


def delay(track, seconds):
    return silence(seconds) + track


def noise(seconds, rng):
    return [rng.uniform(-1, 1) for _ in range(int(seconds * RATE))]


def lowpass(track, cutoff):
    a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
    y, out = 0.0, []
    for v in track:
        y += a * (v - y)
        out.append(y)
    return out


def highpass(track, cutoff):
    low = lowpass(track, cutoff)
    return [v - l for v, l in zip(track, low)]


def decay(track, tau, attack=0.0005):
    out = []
    for i, v in enumerate(track):
        t = i / RATE
        env = min(1.0, t / attack) * math.exp(-t / tau)
        out.append(v * env)
    return out


def tone(freq, seconds, tau, phase=0.0, sweep=0.0):
    out = []
    ph = phase
    for i in range(int(seconds * RATE)):
        t = i / RATE
        f = freq * (1 + sweep * t)
        ph += 2 * math.pi * f / RATE
        out.append(math.sin(ph) * math.exp(-t / tau))
    return out


def ring(partials, seconds, tau):
    """A struck metal part: inharmonic partials, the higher ones dying sooner."""
    tracks = [
        [a * v for v in tone(f, seconds, tau * (partials[0][0] / f) ** 0.5)] for f, a in partials
    ]
    return mix(*tracks)


def gain(track, g):
    return [v * g for v in track]


def click(rng, seconds=0.006, bright=6000):
    return decay(highpass(noise(seconds, rng), bright), 0.0015)


def normalise(track, peak=0.89):
    m = max(abs(v) for v in track) or 1.0
    return [v * peak / m for v in track]


def fade_tail(track, seconds=0.01):
    n = min(len(track), int(seconds * RATE))
    for i in range(n):
        track[len(track) - 1 - i] *= i / n
    return track


def write(name, track):
    track = fade_tail(normalise(track))
    OUT.mkdir(parents=True, exist_ok=True)
    with wave.open(str(OUT / name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, v)) * 32767)) for v in track))


def other_guns():
    """The grenade launcher, the two-barrel gun, the carbine, the hunting revolver and gadgets."""
    rng = random.Random(2207)

    # The launcher: a hollow "thoonk" of a low-pressure round leaving a wide tube, the round
    # seated in the breech, the pump's slide and latch, and the explosion downrange.
    pop = mix(gain(tone(140, 0.35, 0.06, sweep=-1.6), 1.0), decay(lowpass(noise(0.3, rng), 900), 0.05),
              gain(decay(highpass(noise(0.03, rng), 2500), 0.004), 0.3))
    write("launcher_fire.wav", pop)
    seat = mix(click(rng, 0.012, 1500), gain(ring([(900, 0.6), (1500, 0.4), (2600, 0.2)], 0.25, 0.05), 0.7))
    write("launcher_load.wav", seat)
    slide = decay(lowpass(highpass(noise(0.2, rng), 500), 3500), 0.09, attack=0.03)
    clack = mix(click(rng, 0.012, 2000), gain(ring([(1700, 0.6), (2900, 0.3)], 0.15, 0.03), 0.6))
    write("launcher_pump.wav", mix(gain(slide, 0.6), delay(clack, 0.12)))
    boom = mix(decay(lowpass(noise(2.2, rng), 700), 0.35, attack=0.004),
               gain(decay(lowpass(noise(2.2, rng), 150), 0.7, attack=0.01), 1.4),
               gain(tone(48, 1.6, 0.4, sweep=-0.3), 0.8),
               gain(decay(highpass(noise(0.08, rng), 1800), 0.02), 0.4))
    write("explosion.wav", boom)

    # The two-barrel gun: the action breaking open and snapping shut, a spent shell pulled from
    # its chamber, a fresh one set at the breech and pushed home.
    snap = mix(click(rng, 0.01, 2500), gain(ring([(2100, 0.6), (3500, 0.35), (5200, 0.2)], 0.25, 0.04), 0.7))
    write("break_open.wav", mix(gain(decay(lowpass(noise(0.15, rng), 2500), 0.05), 0.5), delay(snap, 0.05)))
    write("break_close.wav", mix(gain(snap, 1.0), delay(gain(click(rng, 0.01, 1200), 0.8), 0.03)))
    pull = mix(decay(highpass(noise(0.12, rng), 1500), 0.04, attack=0.01), delay(gain(ring(
        [(2600, 0.5), (4100, 0.3)], 0.2, 0.04), 0.4), 0.1))
    write("shell_pull.wav", pull)
    write("shell_set.wav", mix(decay(lowpass(noise(0.06, rng), 3000), 0.015), gain(tone(600, 0.08, 0.02), 0.3)))
    write("shell_home.wav", mix(click(rng, 0.01, 900), gain(tone(320, 0.12, 0.03), 0.5)))

    # The carbine: a longer barrel's sharper crack with a ringing tail; the hunting revolver: a
    # heavy magnum's deep boom.
    crack = decay(highpass(noise(0.05, rng), 4000), 0.003)
    body = decay(lowpass(noise(1.0, rng), 3200), 0.06)
    tail = decay(lowpass(noise(1.2, rng), 900), 0.35)
    write("carbine_fire.wav", mix(crack, gain(body, 0.9), gain(tail, 0.5), gain(tone(130, 0.3, 0.05), 0.5)))
    blast = decay(lowpass(noise(1.2, rng), 1600), 0.12)
    low = decay(lowpass(noise(1.2, rng), 200), 0.4)
    write("magnum_fire.wav", mix(gain(crack, 0.6), blast, gain(low, 1.0), gain(tone(70, 0.7, 0.12, sweep=-0.8), 1.0)))

    # Gadgets: the light's switch, the loading gate's spring click, the stock's slide and lock.
    write("light_switch.wav", mix(click(rng, 0.006, 3500), delay(gain(click(rng, 0.005, 5000), 0.5), 0.025)))
    write("gate_click.wav", mix(click(rng, 0.008, 2200), gain(ring([(3100, 0.5), (4800, 0.3)], 0.1, 0.02), 0.5)))
    stock = decay(lowpass(highpass(noise(0.25, rng), 700), 4000), 0.12, attack=0.04)
    write("stock_slide.wav", mix(gain(stock, 0.5), delay(clack, 0.2)))


def pistol_and_pump():
    """The self-loading pistol and the pump-action shotgun."""
    rng = random.Random(2411)

    # The pistol: a sharp 9 mm crack with a short body, the slide slamming home, the magazine's
    # catch letting go and a full one clicking in.
    crack = decay(highpass(noise(0.04, rng), 3500), 0.003)
    body = decay(lowpass(noise(0.7, rng), 2600), 0.05)
    tail = decay(lowpass(noise(0.8, rng), 600), 0.18)
    write("pistol_fire.wav", mix(gain(crack, 0.9), body, gain(tail, 0.5), gain(tone(160, 0.25, 0.04, sweep=-1.0), 0.6)))
    slam = mix(click(rng, 0.012, 2400), gain(ring([(1900, 0.6), (3300, 0.35), (5200, 0.2)], 0.2, 0.035), 0.7))
    write("slide_release.wav", mix(gain(decay(lowpass(highpass(noise(0.06, rng), 800), 4000), 0.02, attack=0.01), 0.5), delay(slam, 0.04)))
    write("magazine_out.wav", mix(click(rng, 0.008, 3000), delay(gain(decay(lowpass(highpass(noise(0.12, rng), 600), 3000), 0.05, attack=0.02), 0.5), 0.02)))
    seat = mix(click(rng, 0.01, 1800), gain(ring([(1400, 0.6), (2500, 0.35)], 0.15, 0.03), 0.6))
    write("magazine_in.wav", mix(gain(decay(lowpass(highpass(noise(0.1, rng), 700), 3500), 0.04, attack=0.03), 0.5), delay(seat, 0.07)))

    # The shotgun: a deep 12-bore boom, the pump's rack back (bolt unlocking, hull out) and home
    # (the next shell chambered), and a shell pressed through the loading port into the tube.
    boom = mix(gain(decay(highpass(noise(0.05, rng), 2500), 0.005), 0.7),
               decay(lowpass(noise(1.4, rng), 1400), 0.13),
               gain(decay(lowpass(noise(1.4, rng), 220), 0.45), 1.1),
               gain(tone(62, 0.8, 0.14, sweep=-0.7), 1.0))
    write("shotgun_fire.wav", boom)
    rack = decay(lowpass(highpass(noise(0.14, rng), 500), 3200), 0.06, attack=0.02)
    clunk = mix(click(rng, 0.014, 1600), gain(ring([(1200, 0.6), (2100, 0.4), (3400, 0.2)], 0.18, 0.035), 0.7))
    write("pump_back.wav", mix(gain(rack, 0.6), delay(clunk, 0.07)))
    write("pump_forward.wav", mix(gain(rack, 0.5), delay(gain(clunk, 1.1), 0.06), delay(gain(click(rng, 0.008, 2600), 0.5), 0.1)))
    write("shell_load.wav", mix(gain(decay(lowpass(noise(0.08, rng), 2500), 0.02, attack=0.01), 0.5),
                                delay(mix(click(rng, 0.01, 1500), gain(tone(420, 0.1, 0.025), 0.4)), 0.05)))


def main():
    rng = random.Random(1873)

    # The shot: a sharp crack, a body of filtered blast noise and a low thump that falls in pitch.
    crack = decay(highpass(noise(0.05, rng), 3000), 0.004)
    blast = decay(lowpass(noise(0.9, rng), 2200), 0.09)
    rumble = decay(lowpass(noise(0.9, rng), 300), 0.25)
    thump = gain(tone(95, 0.5, 0.08, sweep=-1.2), 0.9)
    write("fire.wav", mix(gain(crack, 0.8), blast, gain(rumble, 0.7), thump))

    # Cocking: the hammer's two clicks and the cylinder's ratchet, with a short metal ring.
    metal = [(2900, 0.5), (4700, 0.35), (7300, 0.2)]
    cock = mix(
        click(rng),
        delay(gain(ring(metal, 0.12, 0.02), 0.3), 0.0),
        delay(click(rng, bright=4000), 0.07),
        delay(gain(click(rng, bright=8000), 0.6), 0.11),
        delay(gain(ring([(3400, 0.5), (5600, 0.3)], 0.15, 0.025), 0.35), 0.11),
    )
    write("hammer_cock.wav", cock)

    # The hammer falling (and the dry click of an empty gun).
    write("hammer_fall.wav", mix(click(rng, 0.008, 2500), gain(ring(metal, 0.18, 0.03), 0.5)))

    # The cylinder swinging out and back: a slide of friction noise ending in a latch.
    slide = decay(lowpass(highpass(noise(0.22, rng), 900), 5000), 0.12, attack=0.05)
    latch = mix(click(rng, 0.01, 3000), gain(ring([(2300, 0.6), (3900, 0.3)], 0.2, 0.04), 0.6))
    write("chamber_open.wav", mix(gain(slide, 0.5), delay(latch, 0.18)))
    write("chamber_close.wav", mix(gain(latch, 1.0), delay(gain(slide[:4000], 0.3), 0.02)))

    # A round pushed into a chamber.
    write("bullet_in.wav", mix(click(rng, 0.01, 2000), gain(ring([(1800, 0.5), (3100, 0.3)], 0.12, 0.02), 0.5)))

    # Brass: a shell leaving the gun and shells landing on the floor (two variants).
    brass = [(3800, 0.6), (6100, 0.4), (8900, 0.25), (11700, 0.1)]
    write("shell_drop.wav", mix(gain(click(rng), 0.4), ring(brass, 0.45, 0.09)))
    # One landing each: the cases bounce in the game, and every hit plays one of these.
    floor1 = mix(gain(click(rng, 0.006, 1400), 0.45), ring([(4200, 0.6), (6900, 0.4), (9800, 0.2)], 0.3, 0.05))
    floor2 = mix(gain(click(rng, 0.006, 1200), 0.45), ring([(3600, 0.6), (5900, 0.4), (8400, 0.2)], 0.3, 0.06))
    write("shell_1.wav", floor1)
    write("shell_2.wav", floor2)

    # A soft button tick for the menus.
    write("ui_tick.wav", decay(tone(1800, 0.05, 0.008), 0.008))
    other_guns()
    pistol_and_pump()
    return 0


if __name__ == "__main__":
    sys.exit(main())
