#!/usr/bin/env python3
"""Synthesises the game's sounds into content/audio/ and points content/assets/clips.json at them.

Every clip is built from seeded noise and oscillators, so each run writes the same bytes.
Loops wrap their tails round to the start, so they repeat without a seam.

    python3 scripts/make_sounds.py          # write content/audio/*.wav and update clips.json
    python3 scripts/make_sounds.py --check  # exit 1 if the files on disk differ from a fresh run
"""
import io
import json
import math
import random
import struct
import sys
import wave
from pathlib import Path

SR = 22050
TAU = 2 * math.pi
CONTENT = Path(__file__).resolve().parent.parent / "content"
CATALOGUE = CONTENT / "assets" / "clips.json"


# ---- building blocks: a sound is a list of floats in -1..1 ----

def frames(sec):
    return int(round(sec * SR))


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def mix(dst, src, at=0.0, gain=1.0, wrap=False):
    """Adds src into dst from time `at`; with wrap, what runs past the end lands at the start."""
    n, start = len(dst), frames(at)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain
    return dst


def scale(x, g):
    return [v * g for v in x]


def unit(x):
    """Scaled to a peak of 1, so layers mix by their gains alone."""
    m = max((abs(v) for v in x), default=0.0) or 1.0
    return [v / m for v in x]


def mul(x, e):
    return [a * b for a, b in zip(x, e)]


def lowpass(x, fc, order=1, circular=False):
    """One-pole lowpass, `order` times; fc in Hz, or a function of time. Circular runs a
    warm-up lap so the filter state at the start matches the end (for loops)."""
    n = len(x)
    if callable(fc):
        coef = [1 - math.exp(-TAU * fc(i / SR) / SR) for i in range(n)]
    else:
        coef = [1 - math.exp(-TAU * fc / SR)] * n
    for _ in range(order):
        y, out = 0.0, [0.0] * n
        for lap in range(2 if circular else 1):
            for i in range(n):
                y += coef[i] * (x[i] - y)
                out[i] = y
        x = out
    return x


def highpass(x, fc, circular=False):
    return [a - b for a, b in zip(x, lowpass(x, fc, circular=circular))]


def bandpass(x, f, q, circular=False):
    """Two-pole band-pass, 0 dB at the centre."""
    w = TAU * f / SR
    alpha = math.sin(w) / (2 * q)
    a0 = 1 + alpha
    b0, b2 = alpha / a0, -alpha / a0
    a1, a2 = -2 * math.cos(w) / a0, (1 - alpha) / a0
    n, out = len(x), [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for lap in range(2 if circular else 1):
        for i in range(n):
            y = b0 * x[i] + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, x[i], y1, y
            out[i] = y
    return out


def blep(t, dt):
    if t < dt:
        t /= dt
        return t + t - t * t - 1
    if t > 1 - dt:
        t = (t - 1) / dt
        return t * t + t + t + 1
    return 0.0


def osc(freq, sec, shape="sine", phase=0.0):
    """freq in Hz or a function of time; band-limited saw and square."""
    n, out, ph = frames(sec), [], phase
    for i in range(n):
        f = freq(i / SR) if callable(freq) else freq
        dt = f / SR
        if shape == "sine":
            v = math.sin(TAU * ph)
        elif shape == "tri":
            v = 4 * abs(ph - 0.5) - 1
        elif shape == "saw":
            v = 2 * ph - 1 - blep(ph, dt)
        else:  # square
            v = (1.0 if ph < 0.5 else -1.0) + blep(ph, dt) - blep((ph + 0.5) % 1.0, dt)
        out.append(v)
        ph = (ph + dt) % 1.0
    return out


def decay(sec, tau, attack=0.002):
    return [min(1.0, (i / SR) / attack) * math.exp(-(i / SR) / tau) for i in range(frames(sec))]


def adsr(sec, a, d, s, r):
    n, out = frames(sec), []
    for i in range(n):
        t, left = i / SR, (n - i) / SR
        v = t / a if t < a else s + (1 - s) * math.exp(-(t - a) / d)
        out.append(v * min(1.0, left / r))
    return out


def sweep(f0, f1, tau):
    """A pitch that falls (or rises) from f0 toward f1 with time constant tau."""
    return lambda t: f1 + (f0 - f1) * math.exp(-t / tau)


def softclip(x, drive):
    k = math.tanh(drive)
    return [math.tanh(v * drive) / k for v in unit(x)]


def finish(x, peak, fade_in=0.001, fade_out=0.01):
    x = scale(unit(x), peak)
    a, b = frames(fade_in), frames(fade_out)
    for i in range(min(a, len(x))):
        x[i] *= i / a
    for i in range(min(b, len(x))):
        x[-1 - i] *= i / b
    return x


def note(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


# ---- sound kinds ----

def gunshot(sec, rng, thump=(150, 50), body_fc=1800, tail=0.05, crack=1.0, boom=0.8, echo=0.3):
    """Crack of bright noise, a body of darker noise, a falling low thump, a room echo."""
    n = frames(sec)
    out = scale(mul(unit(highpass(noise(n, rng), 2500)), decay(sec, 0.010, 0.0004)), crack)
    mix(out, mul(unit(lowpass(noise(n, rng), body_fc, 2)), decay(sec, tail, 0.0008)))
    mix(out, mul(osc(sweep(thump[0], thump[1], 0.03), sec), decay(sec, tail * 1.6, 0.001)), gain=boom)
    mix(out, lowpass(out, 1500), at=0.043, gain=echo)
    return finish(softclip(out, 2.0), 0.9, fade_out=sec / 5)


def explosion(sec, rng, size=1.0):
    """Noise whose brightness falls fast, a long rumble, a deep thump and scattered crackle."""
    n = frames(sec)
    env = decay(sec, 0.32 * size, 0.004)
    roll = [0.7 + 0.3 * v for v in unit(lowpass(noise(n, rng), 7, 2))]  # slow swells
    body = unit(lowpass(noise(n, rng), lambda t: 180 + 3800 * math.exp(-t / (0.12 * size)), 2))
    out = mul(mul(body, env), roll)
    rumble = unit(lowpass(noise(n, rng), 70, 3))
    mix(out, mul(rumble, decay(sec, 0.6 * size, 0.03)), gain=0.9)
    mix(out, mul(osc(sweep(75, 26, 0.12 * size), sec), decay(sec, 0.3 * size, 0.003)), gain=0.9)
    crackle = [0.0] * n
    for i in range(n):
        t = i / SR
        if rng.random() < 0.004 * math.exp(-t / (0.4 * size)):
            mix(crackle, mul(noise(60, rng), decay(60 / SR, 0.0015, 0.0001)), at=t, gain=rng.uniform(0.2, 0.6))
    mix(out, highpass(crackle, 1500))
    return finish(softclip(out, 1.6), 0.95, fade_out=0.15 * size)


def flak(sec, rng, times):
    """A rapid string of heavy pops, each with its own slight variation."""
    out = [0.0] * frames(sec)
    for k, t in enumerate(times):
        pop = gunshot(0.3, rng, thump=(120 - 6 * k, 42), body_fc=1200, tail=0.06, crack=0.6, boom=1.0, echo=0.2)
        mix(out, pop, at=t, gain=1.0 - 0.08 * k)
    mix(out, lowpass(out, 900), at=0.12, gain=0.25)
    return finish(out, 0.9, fade_out=0.05)


def blip(sec, freq):
    """A short high click: two bright partials with a very fast decay."""
    env = decay(sec, 0.018, 0.0008)
    out = mix(scale(osc(freq, sec), 0.8), osc(freq * 1.5, sec, "tri"), gain=0.25)
    return finish(mul(out, env), 0.8, fade_out=0.004)


def jump(sec):
    """A springy rising sweep with a breath of air."""
    rng = R("jump")
    n = frames(sec)
    rise = lambda t: 220 + 540 * (1 - math.exp(-t / 0.09))
    out = mul(osc(rise, sec, "tri"), adsr(sec, 0.006, 0.08, 0.3, 0.12))
    mix(out, mul(bandpass(noise(n, rng), 1800, 1.2), decay(sec, 0.05, 0.003)), gain=0.6)
    return finish(out, 0.8)


def pluck(freq, sec, shape="tri", tau=0.15, attack=0.004, sparkle=0.0):
    out = mul(osc(freq, sec, shape), decay(sec, tau, attack))
    if sparkle:
        mix(out, mul(osc(freq * 2, sec), decay(sec, tau * 0.5, attack)), gain=sparkle)
    return out


def brass(freq, sec, tau=0.5):
    """A saw whose filter opens on the attack: a short horn-like note."""
    env = adsr(sec, 0.02, tau, 0.6, min(0.12, sec / 3))
    tone = mul(osc(freq, sec, "saw"), env)
    bright = lambda t: 900 + 2500 * math.exp(-t / 0.08)
    return lowpass(tone, bright, 2)


def arpeggio(sec, midis, step, length, voice, peak=0.85, chord_at=None, chord_len=0.0):
    """Notes one after another every `step` seconds; optionally all of them together at the end."""
    out = [0.0] * frames(sec)
    for k, m in enumerate(midis):
        mix(out, voice(note(m), length), at=k * step)
    if chord_at is not None:
        for m in midis[-3:]:
            mix(out, voice(note(m), chord_len), at=chord_at, gain=0.6)
    return finish(out, peak, fade_out=0.03)


def falling(sec, midis, step, length):
    """A sad phrase: each tone droops in pitch as it dies away."""
    out = [0.0] * frames(sec)
    for k, m in enumerate(midis):
        f = note(m)
        droop = lambda t, f=f: f * (1 - 0.04 * t / length)
        tone = mix(osc(droop, length, "tri"), osc(lambda t, f=f: droop(t) * 2, length), gain=0.2)
        mix(out, mul(tone, adsr(length, 0.01, 0.25, 0.5, length * 0.5)), at=k * step)
    return finish(out, 0.8, fade_out=0.05)


VOWELS = {"ah": [(730, 1.0, 6), (1090, 0.5, 8), (2440, 0.25, 10)],
          "ah_f": [(850, 1.0, 6), (1220, 0.5, 8), (2810, 0.25, 10)],
          "oh": [(570, 1.0, 6), (840, 0.5, 8), (2410, 0.2, 10)],
          "ee": [(2600, 1.0, 5), (3400, 0.6, 7), (4200, 0.3, 9)]}


def cry(sec, rng, f0, f1, vowel, vib_rate=5.5, vib_depth=0.03, breath=0.12, sob=0.0):
    """A voice-like cry: a sawtooth gliding down with growing vibrato, shaped by formants."""
    n = frames(sec)
    jitter = unit(lowpass(noise(n, rng), 12, 2))
    def pitch(t):
        i = min(n - 1, int(t * SR))
        glide = f0 * (f1 / f0) ** ((t / sec) ** 1.4)
        vib = 1 + vib_depth * min(1.0, t / (sec * 0.4)) * math.sin(TAU * vib_rate * t)
        return glide * vib * (1 + 0.012 * jitter[i]) * (1 - sob * math.sin(TAU * 3 * t) ** 8)
    src = mix(osc(pitch, sec, "saw"), noise(n, rng), gain=breath)
    out = [0.0] * n
    for f, g, q in VOWELS[vowel]:
        mix(out, unit(bandpass(src, f, q)), gain=g)
    env = adsr(sec, 0.035, 0.3, 0.75, sec * 0.45)
    return finish(softclip(mul(out, env), 1.5), 0.85, fade_out=0.03)


def wingbeats(sec, rng, beats, rate):
    """Wing beats: soft swells of low noise, one per beat, with a little air on top."""
    n = frames(sec)
    out = [0.0] * n
    for k in range(beats):
        length = frames(0.22)
        swell = [math.sin(math.pi * i / length) ** 2 for i in range(length)]
        whoosh = mul(unit(lowpass(noise(length, rng), 260 + 40 * k, 2)), swell)
        mix(out, whoosh, at=k / rate)
        mix(out, mul(unit(bandpass(noise(length, rng), 1800, 0.8)), swell), at=k / rate, gain=0.08)
    return finish(out, 0.6)


# ---- loops (everything wraps, so the end runs straight into the start) ----

def city(sec):
    rng = R("city")
    n = frames(sec)
    out = [0.0] * n
    traffic = unit(lowpass(noise(n, rng), 110, 2, circular=True))
    lfo = [0.75 + 0.25 * math.sin(TAU * i / n) for i in range(n)]  # whole cycles in the loop: no seam
    mix(out, mul(traffic, lfo), gain=1.0)
    wash = unit(bandpass(noise(n, rng), 900, 0.7, circular=True))
    mix(out, mul(wash, [0.6 + 0.4 * math.sin(TAU * 2 * i / n + 1) for i in range(n)]), gain=0.12)
    mix(out, osc(60, sec), gain=0.08)
    mix(out, osc(120, sec), gain=0.04)
    passing = mul(unit(bandpass(noise(frames(1.6), rng), 500, 1.5)),
                  [math.sin(math.pi * i / frames(1.6)) ** 2 for i in range(frames(1.6))])
    mix(out, passing, at=2.2, gain=0.35, wrap=True)
    horn = lowpass(mix(osc(415, 0.35, "saw"), osc(440, 0.35, "saw")), 1200, 2)
    mix(out, mul(unit(horn), adsr(0.35, 0.02, 0.2, 0.8, 0.08)), at=1.1, gain=0.06, wrap=True)
    return finish(out, 0.5, 0, 0)


def chase(sec):
    rng = R("chase")
    out = [0.0] * frames(sec)
    beat = 0.5  # 120 beats a minute
    bass = [0, 0, 12, 0, 3, 0, 5, 7, 0, 0, 12, 0, 10, 7, 5, 3]
    for k, semi in enumerate(bass):
        tone = mul(osc(note(40 + semi), 0.22, "saw"), adsr(0.22, 0.005, 0.1, 0.4, 0.04))
        mix(out, lowpass(tone, lambda t: 300 + 1400 * math.exp(-t / 0.04), 2), at=k * beat / 2, gain=0.9, wrap=True)
    for b in range(8):
        kick = mul(osc(sweep(120, 45, 0.025), 0.25), decay(0.25, 0.09, 0.001))
        mix(out, kick, at=b * beat, gain=0.9, wrap=True)
        if b % 2:
            snare = mix(mul(unit(bandpass(noise(frames(0.2), rng), 1900, 0.8)), decay(0.2, 0.06, 0.001)),
                        mul(osc(190, 0.2), decay(0.2, 0.03)), gain=0.4)
            mix(out, snare, at=b * beat, gain=0.6, wrap=True)
        hat = mul(unit(highpass(noise(frames(0.06), rng), 6000)), decay(0.06, 0.012, 0.0005))
        mix(out, hat, at=b * beat + beat / 2, gain=0.25, wrap=True)
    for bar, chord in enumerate([(64, 67, 71), (60, 64, 67)]):
        for at in (0, 0.75, 1.5):
            for m in chord:
                stab = lowpass(mul(osc(note(m), 0.16, "square"), adsr(0.16, 0.004, 0.05, 0.3, 0.04)), 2200)
                mix(out, stab, at=bar * 2.0 + at, gain=0.12, wrap=True)
    return finish(out, 0.55, 0, 0)


def battle(sec):
    rng = R("battle")
    n = frames(sec)
    bed = unit(lowpass(noise(n, rng), 90, 2, circular=True))
    out = scale(mul(bed, [0.8 + 0.2 * math.sin(TAU * i / n) for i in range(n)]), 0.35)
    shots = [(rng.uniform(0, sec), 1) for _ in range(7)] + [(0.6, 4), (2.7, 3)]
    for at, count in shots:
        gain = rng.uniform(0.3, 0.8)
        for k in range(count):
            shot = lowpass(gunshot(0.3, rng, thump=(130, 50), tail=0.04, echo=0.0), 1300)
            mix(out, shot, at=at + k * 0.09, gain=gain, wrap=True)
    boom = lowpass(explosion(1.2, rng, 0.8), 600)
    mix(out, boom, at=1.8, gain=0.35, wrap=True)
    echo = lowpass(out, 700, circular=True)
    mix(out, echo, at=0.23, gain=0.3, wrap=True)
    return finish(out, 0.55, 0, 0)


def menu(sec):
    out = [0.0] * frames(sec)
    chords = [(57, 60, 64), (53, 57, 60), (48, 55, 64), (55, 59, 62)]  # Am F C G, a second each
    for k, chord in enumerate(chords):
        for m in chord:
            pad = mix(osc(note(m), 1.4, "tri"), osc(note(m) * 1.003, 1.4), gain=0.5)
            mix(out, mul(pad, adsr(1.4, 0.25, 0.6, 0.7, 0.4)), at=k * 1.0, gain=0.22, wrap=True)
        bass = mul(osc(note(chord[0] - 12), 1.0), adsr(1.0, 0.02, 0.3, 0.6, 0.2))
        mix(out, bass, at=k * 1.0, gain=0.35, wrap=True)
        tones = [chord[0] + 12, chord[1] + 12, chord[2] + 12, chord[1] + 12]
        for j, m in enumerate(tones):
            mix(out, pluck(note(m), 0.4, "sine", 0.12, sparkle=0.25), at=k * 1.0 + j * 0.25, gain=0.3, wrap=True)
    return finish(out, 0.5, 0, 0)


# ---- the catalogue: clip id -> (what it sounds like, how to make it) ----

def R(name):
    return random.Random("ironhawk:" + name)


RECIPES = {
    "clip.citybg": ("city ambience loop", lambda: city(4.0)),
    "clip.chaseChase": ("chase music loop", lambda: chase(4.0)),
    "clip.enemyShooting": ("distant battle loop", lambda: battle(4.0)),
    "clip.mmSound": ("menu music loop", lambda: menu(4.0)),
    "clip.civilianDeath": ("death cry", lambda: cry(0.8, R("civ"), 300, 150, "ah", vib_rate=6.5, sob=0.3)),
    "clip.surrender": ("falling tones", lambda: falling(1.0, [67, 63, 60], 0.22, 0.5)),
    "clip.onComplete": ("major arpeggio and chord",
                        lambda: arpeggio(1.4, [60, 64, 67, 72], 0.1, 0.5,
                                         lambda f, s: brass(f, s, 0.4), chord_at=0.42, chord_len=0.95)),
    "clip.buttonSound": ("click blip", lambda: blip(0.1, 1760)),
    "clip.jumpSound": ("rising spring", lambda: jump(0.3)),
    "clip.powerUp": ("fast rising sparkle",
                     lambda: arpeggio(0.6, [72, 76, 79, 84, 88, 91], 0.06, 0.25,
                                      lambda f, s: pluck(f, s, "square", 0.07, sparkle=0.3), peak=0.7)),
    "clip.objectiveStart1": ("rising alert",
                             lambda: arpeggio(0.9, [62, 69, 74], 0.12, 0.55, lambda f, s: pluck(f, s, "tri", 0.2, sparkle=0.4))),
    "clip.objectiveStart2": ("rising major",
                             lambda: arpeggio(0.9, [60, 64, 67, 72], 0.09, 0.55, lambda f, s: pluck(f, s, "tri", 0.2, sparkle=0.4))),
    "clip.objectiveStart3": ("two-tone call",
                             lambda: arpeggio(0.9, [64, 71, 76], 0.14, 0.5, lambda f, s: pluck(f, s, "sine", 0.18, sparkle=0.5))),
    "clip.maleDeath1": ("male death cry", lambda: cry(0.8, R("m1"), 190, 95, "ah")),
    "clip.maleDeath2": ("male death cry", lambda: cry(0.7, R("m2"), 160, 85, "oh", vib_rate=6.0, vib_depth=0.04)),
    "clip.maleDeath3": ("male death cry", lambda: cry(0.9, R("m3"), 210, 90, "ah", vib_rate=5.0, sob=0.25)),
    "clip.femaleDeath1": ("female death cry", lambda: cry(0.7, R("f1"), 420, 230, "ah_f", vib_rate=6.0)),
    "clip.femaleDeath2": ("female death cry", lambda: cry(0.6, R("f2"), 380, 210, "ah_f", vib_rate=6.5, vib_depth=0.04)),
    "clip.missionStart": ("rising fanfare",
                          lambda: arpeggio(1.2, [55, 60, 64, 67], 0.12, 0.45,
                                           lambda f, s: brass(f, s, 0.3), chord_at=0.48, chord_len=0.7)),
    "clip.enemyFireSound": ("rifle shot", lambda: gunshot(0.24, R("enemyFire"))),
    "clip.truckBlastSound": ("explosion", lambda: explosion(1.4, R("truckBlast"), 0.9)),
    "clip.truckFiring": ("heavy gunshot", lambda: gunshot(0.3, R("truckFire"), thump=(120, 42), body_fc=1400, tail=0.07)),
    "clip.battleShipBlastSound": ("big explosion", lambda: explosion(1.8, R("shipBlast"), 1.3)),
    "clip.battleShipFiring": ("cannon shot",
                              lambda: gunshot(0.5, R("shipFire"), thump=(90, 30), body_fc=900, tail=0.12, crack=0.5, boom=1.2)),
    "clip.antiAirCraftSound": ("flak burst", lambda: flak(1.2, R("flak"), [0.0, 0.2, 0.4, 0.6])),
    "clip.eagleCry": ("eagle screech", lambda: cry(0.9, R("eagle"), 2300, 1500, "ee", vib_rate=9.0, vib_depth=0.05, breath=0.25)),
    "clip.eagleFlap1": ("wing beats", lambda: wingbeats(1.0, R("flap1"), 3, 3.2)),
    "clip.eagleFlap2": ("slow wing beats", lambda: wingbeats(1.2, R("flap2"), 2, 2.0)),
    "clip.antiAircraftFiring": ("sharp gunshot", lambda: gunshot(0.24, R("aaFire"), thump=(180, 70), tail=0.035)),
}


def wav_bytes(samples):
    pcm = struct.pack("<%dh" % len(samples), *(max(-32767, min(32767, int(round(v * 32767)))) for v in samples))
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm)
    return buf.getvalue()


def catalogue_text(assets):
    lines = ",\n".join("    " + json.dumps(a) for a in assets)
    return '{\n  "assets": [\n' + lines + "\n  ]\n}\n"


def main(argv):
    check = "--check" in argv[1:]
    try:
        assets = json.loads(CATALOGUE.read_text())["assets"]
    except (OSError, ValueError, KeyError, TypeError) as e:
        print(f"make_sounds: cannot read {CATALOGUE}: {e}", file=sys.stderr)
        return 1
    clips = [a for a in assets if isinstance(a, dict) and a.get("type") == "AudioClip"]
    missing = [a.get("id") for a in clips if a.get("id") not in RECIPES]
    if missing:
        print(f"make_sounds: no recipe for {', '.join(map(str, missing))}; nothing written", file=sys.stderr)
        return 1

    made = {}
    for a in clips:
        kind, make = RECIPES[a["id"]]
        samples = make()
        rel = "audio/" + a["id"].removeprefix("clip.") + ".wav"
        made[rel] = wav_bytes(samples)
        a["file"] = rel
        a["length"] = len(samples) / SR
        if not check:
            print(f"{rel:34} {a['length']:5.2f} s  {len(made[rel]) // 1024:4d} KiB  {kind}")
    text = catalogue_text(assets)

    if check:
        stale = [rel for rel, data in made.items()
                 if not (CONTENT / rel).is_file() or (CONTENT / rel).read_bytes() != data]
        if CATALOGUE.read_text() != text:
            stale.append(str(CATALOGUE.relative_to(CONTENT)))
        if stale:
            print("make_sounds: out of date: " + ", ".join(stale), file=sys.stderr)
            return 1
        print("make_sounds: every sound and clips.json are up to date")
        return 0

    (CONTENT / "audio").mkdir(exist_ok=True)
    for rel, data in made.items():
        (CONTENT / rel).write_bytes(data)
    CATALOGUE.write_text(text)
    print(f"make_sounds: {len(made)} sounds, {sum(map(len, made.values())) // 1024} KiB")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
