"""Music and sound effects: music/*.ogg.

Each sound is synthesised, checked (not silent, not clipped, effects short),
written as a 16-bit wav into the work folder and encoded with oggenc at a
fixed stream serial so rebuilds give the same files.
"""

import argparse
import os
import random
import subprocess
import sys

import synth as S
from synth import midi

# -- instruments -----------------------------------------------------------


def marimba(m, dur=0.45, gain=1.0):
    return [v * gain for v in S.tone(midi(m), dur, ((1, 1.0), (4, 0.22), (10, 0.05)), attack=0.003, decay=0.22,
                                     partial_decay=9.0)]


def keys(m, dur=0.3, gain=1.0):
    return [v * gain for v in S.tone(midi(m), dur, ((1, 1.0), (2, 0.35), (3, 0.12)), attack=0.004, decay=0.14,
                                     partial_decay=6.0)]


def bass(m, dur=0.4, gain=1.0):
    return [v * gain for v in S.tone(midi(m), dur, ((1, 1.0), (2, 0.32), (3, 0.12)), attack=0.006, decay=0.22,
                                     sustain=0.25, release=0.04)]


def lead(m, dur=0.2, gain=1.0):
    # Soft square: odd partials, vibrato-free, quick pluck.
    return [v * gain for v in S.tone(midi(m), dur, ((1, 1.0), (3, 0.28), (5, 0.12), (7, 0.05)), attack=0.004,
                                     decay=0.12, sustain=0.15, release=0.03, partial_decay=3.0)]


def bell(freq, dur=0.6, gain=1.0, decay=0.25):
    return [v * gain for v in S.tone(freq, dur, ((1, 1.0), (2.76, 0.35), (5.4, 0.16), (8.93, 0.06)), attack=0.002,
                                     decay=decay, partial_decay=5.0)]


def brass(m, dur=0.6, gain=1.0, decay=0.5):
    parts = tuple((k, 1.0 / k) for k in range(1, 7))
    return [v * gain for v in S.tone(midi(m), dur, parts, attack=0.025, decay=decay, sustain=0.35, release=0.08,
                                     vibrato=(5.5, 0.08), partial_decay=1.5)]


def kick(gain=1.0):
    return [v * gain for v in S.tone(150, 0.22, ((1, 1.0),), attack=0.001, decay=0.09, sweep=(45, 0.12))]


def clap(rng, gain=1.0):
    n = S.bandpass(S.noise(0.16, rng, decay=0.045), 900, 4200)
    body = S.tone(190, 0.16, ((1, 0.4),), attack=0.001, decay=0.03)
    return [(a * 2.2 + b) * gain for a, b in zip(n, body)]


def hat(rng, gain=1.0, decay=0.018):
    return [v * gain for v in S.highpass(S.noise(0.09, rng, decay=decay), 6500)]


# -- music -----------------------------------------------------------------


def background():
    """Cheerful C-major loop: 8 bars at 112 BPM, offbeat keys, marimba tune."""
    rng = random.Random(7)
    beat = 60.0 / 112
    e = beat / 2
    bars = 8
    track = S.silence(bars * 4 * beat)
    chords = [(48, (60, 64, 67)), (43, (59, 62, 67)), (45, (57, 60, 64)), (41, (57, 60, 65)),
              (48, (60, 64, 67)), (43, (59, 62, 67)), (41, (57, 60, 65)), (43, (59, 62, 65))]
    tune = [
        [(0, 79, 2), (2, 76, 1), (3, 79, 1), (4, 84, 2), (6, 79, 2)],
        [(0, 83, 1), (1, 86, 1), (2, 83, 2), (4, 79, 2), (6, 74, 2)],
        [(0, 84, 2), (2, 81, 1), (3, 84, 1), (4, 88, 2), (6, 86, 1), (7, 84, 1)],
        [(0, 81, 3), (3, 77, 1), (4, 81, 2), (6, 84, 2)],
        [(0, 88, 2), (2, 86, 1), (3, 84, 1), (4, 79, 2), (6, 76, 2)],
        [(0, 74, 1), (1, 79, 1), (2, 83, 1), (3, 86, 1), (4, 83, 2), (6, 79, 2)],
        [(0, 81, 2), (2, 84, 2), (4, 89, 2), (6, 88, 1), (7, 86, 1)],
        [(0, 86, 2), (2, 83, 2), (4, 79, 3), (7, 83, 1)],
    ]
    for b, (root, triad) in enumerate(chords):
        t0 = b * 4 * beat
        # Bass: root, fifth, root, with an octave pickup.
        for (pos, m, ln) in ((0, root, 2), (2, root + 7, 1.5), (4, root, 2), (6, root + 12, 1), (7, root + 7, 1)):
            S.mix(track, t0 + pos * e, bass(m, ln * e + 0.05), 0.55, wrap=True)
        # Offbeat chord stabs.
        for k in range(4):
            for m in triad:
                S.mix(track, t0 + (2 * k + 1) * e, keys(m, 0.28), 0.16, wrap=True)
        for (pos, m, ln) in tune[b]:
            S.mix(track, t0 + pos * e, marimba(m - 12, ln * e + 0.35), 0.5, wrap=True)
        # Soft drums: kick on 1 and 3, clap on 2 and 4, hats on eighths.
        for k in (0, 2):
            S.mix(track, t0 + k * beat, kick(), 0.3, wrap=True)
        for k in (1, 3):
            S.mix(track, t0 + k * beat, clap(rng), 0.16, wrap=True)
        for k in range(8):
            S.mix(track, t0 + k * e, hat(rng), 0.07 if k % 2 else 0.045, wrap=True)
    return S.normalize(S.soft_clip(track, 1.1), 0.85)


def minigame_bg():
    """Faster A-minor loop: 10 bars at 150 BPM, driving bass and arpeggio lead."""
    rng = random.Random(11)
    beat = 60.0 / 150
    e = beat / 2
    prog = [(45, (57, 60, 64)), (41, (57, 60, 65)), (48, (55, 60, 64)), (43, (55, 59, 62)),
            (45, (57, 60, 64)), (41, (57, 60, 65)), (48, (55, 60, 64)), (43, (55, 59, 62)),
            (40, (56, 59, 64)), (40, (56, 59, 62))]
    track = S.silence(len(prog) * 4 * beat)
    arps = [(0, 1, 2, 3, 2, 1, 2, 3), (0, 2, 1, 3, 0, 2, 3, 2)]
    for b, (root, triad) in enumerate(prog):
        t0 = b * 4 * beat
        for k in range(8):
            m = root if k % 2 == 0 else root + 12
            S.mix(track, t0 + k * e, bass(m, e * 0.9), 0.5, wrap=True)
        notes = list(triad) + [triad[0] + 12]
        pat = arps[b % 2]
        lift = 12 if b in (4, 5, 6, 7) else 0
        if b >= 8:
            # Dominant build-up: a rising run that pulls back into the loop.
            run = [68, 71, 74, 76, 80, 83, 86, 88] if b == 8 else [88, 86, 83, 80, 76, 74, 71, 69]
            for k, m in enumerate(run):
                S.mix(track, t0 + k * e, lead(m, e * 0.95), 0.28, wrap=True)
        else:
            for k, idx in enumerate(pat):
                S.mix(track, t0 + k * e, lead(notes[idx] + 12 + lift - 12 * (lift > 0 and idx == 3), e * 0.95), 0.28,
                      wrap=True)
        for k in range(4):
            for m in triad:
                S.mix(track, t0 + k * beat + e, keys(m, 0.16), 0.09, wrap=True)
            S.mix(track, t0 + k * beat, kick(), 0.4, wrap=True)
        for k in (1, 3):
            S.mix(track, t0 + k * beat, clap(rng), 0.2, wrap=True)
        for k in range(8):
            S.mix(track, t0 + k * e, hat(rng, decay=0.05 if k % 2 else 0.015), 0.08 if k % 2 else 0.05, wrap=True)
    return S.normalize(S.soft_clip(track, 1.1), 0.85)


# -- effects ---------------------------------------------------------------


def button_sound():
    rng = random.Random(21)
    pop = S.tone(420, 0.13, ((1, 1.0), (2, 0.2)), attack=0.002, decay=0.04, sweep=(950, 0.035))
    click = S.lowpass(S.noise(0.02, rng, decay=0.004), 3000)
    out = S.silence(0.14)
    S.mix(out, 0, pop)
    S.mix(out, 0, click, 0.4)
    return S.normalize(S.fade(out, 0.0, 0.01))


def buttons_generic():
    t = S.tone(1500, 0.07, ((1, 1.0), (2, 0.15)), attack=0.002, decay=0.014)
    return S.normalize(S.fade(t, 0.0, 0.01), 0.6)


def coin_movement():
    rng = random.Random(31)
    out = S.silence(0.6)
    S.mix(out, 0.0, S.tone(987.8, 0.08, ((1, 1.0), (3, 0.3), (5, 0.12)), attack=0.002, decay=0.2, release=0.005),
          0.6)
    S.mix(out, 0.07, S.tone(1318.5, 0.5, ((1, 1.0), (3, 0.3), (5, 0.1)), attack=0.002, decay=0.14, partial_decay=4),
          0.6)
    for k in range(5):
        f = rng.uniform(2600, 4200)
        S.mix(out, 0.1 + k * 0.055 + rng.uniform(0, 0.02), bell(f, 0.18, decay=0.05), 0.18)
    return S.normalize(S.fade(out, 0.0, 0.03))


def contruct_complete():
    rng = random.Random(41)
    out = S.silence(1.3)
    for k, m in enumerate((67, 72, 76)):
        S.mix(out, k * 0.11, brass(m, 0.14, decay=0.2), 0.35)
    for m in (60, 64, 67, 72):
        S.mix(out, 0.33, brass(m, 0.95, decay=0.6), 0.3)
    swell = S.highpass(S.noise(0.9, rng, attack=0.02, decay=0.35), 5000)
    S.mix(out, 0.33, swell, 0.12)
    S.mix(out, 0.33, kick(), 0.5)
    return S.normalize(S.fade(out, 0.0, 0.08))


def contruct_progress():
    """Loopable hammering: three hits with ratchet clicks between."""
    rng = random.Random(51)
    out = S.silence(1.2)
    for k in range(3):
        t = k * 0.4
        thud = S.tone((170, 150, 160)[k], 0.12, ((1, 1.0),), attack=0.001, decay=0.035, sweep=(80, 0.06))
        clank = S.tone((1180, 1240, 1120)[k], 0.14, ((1, 0.6), (1.59, 0.5), (2.25, 0.35), (3.1, 0.2)), attack=0.001,
                       decay=0.035)
        hit = S.bandpass(S.noise(0.03, rng, decay=0.006), 1500, 7000)
        S.mix(out, t, thud, 0.8, wrap=True)
        S.mix(out, t, clank, 0.35, wrap=True)
        S.mix(out, t, hit, 0.4, wrap=True)
        for j in range(3):
            S.mix(out, t + 0.2 + j * 0.035, S.highpass(S.noise(0.01, rng, decay=0.002), 2500), 0.45, wrap=True)
    return S.normalize(out)


def demolish():
    rng = random.Random(61)
    out = S.silence(1.4)
    S.mix(out, 0.0, S.tone(90, 0.7, ((1, 1.0), (2, 0.2)), attack=0.002, decay=0.22, sweep=(34, 0.5)), 0.9)
    rumble = S.lowpass(S.noise(1.35, rng, attack=0.01, decay=0.4), 500)
    S.mix(out, 0.0, rumble, 4.0)
    for _ in range(14):
        t = rng.uniform(0.08, 1.0)
        chunk = S.bandpass(S.noise(0.06, rng, decay=rng.uniform(0.008, 0.02)), rng.uniform(300, 900), 3500)
        S.mix(out, t, chunk, rng.uniform(0.3, 0.6) * (1.1 - t))
    return S.normalize(S.fade(out, 0.0, 0.2))


def level_up():
    out = S.silence(1.45)
    for k, m in enumerate((72, 76, 79, 84, 88)):
        S.mix(out, k * 0.075, brass(m, 0.22, decay=0.2), 0.22)
        S.mix(out, k * 0.075, bell(midi(m + 12), 0.3, decay=0.12), 0.12)
    for m in (72, 76, 79, 84):
        S.mix(out, 0.4, brass(m, 1.0, decay=0.55), 0.2)
    for k, m in enumerate((96, 100, 103, 108)):
        S.mix(out, 0.45 + k * 0.09, bell(midi(m), 0.45, decay=0.15), 0.1)
    return S.normalize(S.fade(out, 0.0, 0.12))


def product_collect():
    out = S.silence(0.62)
    S.mix(out, 0.0, S.tone(300, 0.09, ((1, 1.0),), attack=0.002, decay=0.03, sweep=(760, 0.03)), 0.8)
    S.mix(out, 0.05, bell(1318.5, 0.5, decay=0.16), 0.4)
    S.mix(out, 0.12, bell(1975.5, 0.48, decay=0.16), 0.35)
    return S.normalize(S.fade(out, 0.0, 0.05))


def research_completed():
    out = S.silence(1.3)
    for k, m in enumerate((72, 74, 76, 79, 81, 84)):
        f = midi(m)
        bub = S.tone(f, 0.11, ((1, 1.0),), attack=0.003, decay=0.04, sweep=(f * 1.7, 0.07))
        S.mix(out, k * 0.085, bub, 0.5)
    for k, m in enumerate((84, 88, 91, 96)):
        S.mix(out, 0.52 + k * 0.03, bell(midi(m), 0.75, decay=0.28), 0.25)
    return S.normalize(S.fade(out, 0.0, 0.1))


# name, builder, kind (music loops may be long; effects stay under 1.5 s)
SOUNDS = [
    ("background.ogg", background, "music"),
    ("button_sound.ogg", button_sound, "effect"),
    ("buttons_generic.ogg", buttons_generic, "effect"),
    ("coin_movement.ogg", coin_movement, "effect"),
    ("contruct_complete.ogg", contruct_complete, "effect"),
    ("contruct_progress.ogg", contruct_progress, "effect"),
    ("demolish.ogg", demolish, "effect"),
    ("level_up.ogg", level_up, "effect"),
    ("minigame_bg.ogg", minigame_bg, "music"),
    ("product_collect.ogg", product_collect, "effect"),
    ("research_completed.ogg", research_completed, "effect"),
]


def check(name, kind, x):
    """Refuse a sound that would ship broken: silent, clipping or too long."""
    secs = len(x) / S.RATE
    p, r = S.peak(x), S.rms(x)
    if r < 0.02:
        raise SystemExit("%s: too quiet (rms %.4f)" % (name, r))
    if p > 0.95:
        raise SystemExit("%s: peak %.3f would clip" % (name, p))
    if kind == "effect" and secs >= 1.5:
        raise SystemExit("%s: effect is %.2f s long" % (name, secs))
    if kind == "music" and not 12.0 <= secs <= 30.0:
        raise SystemExit("%s: loop is %.2f s long" % (name, secs))
    return secs, p, r


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="asset root (Resources)")
    ap.add_argument("--work", required=True, help="folder for intermediate wav files")
    ap.add_argument("--oggenc", default="oggenc")
    ap.add_argument("--only", nargs="*", help="build just these files (development)")
    a = ap.parse_args()
    music = os.path.join(a.out, "music")
    os.makedirs(music, exist_ok=True)
    os.makedirs(a.work, exist_ok=True)
    for serial, (name, build, kind) in enumerate(SOUNDS, 1):
        if a.only and name not in a.only:
            continue
        x = build()
        secs, p, r = check(name, kind, x)
        wav = os.path.join(a.work, name[:-4] + ".wav")
        S.write_wav(wav, x)
        subprocess.run([a.oggenc, "-Q", "-q", "4", "--serial", str(1000 + serial), "-o", os.path.join(music, name),
                        wav], check=True)
        print("%-24s %5.2f s  peak %.2f  rms %.3f" % (name, secs, p, r))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
