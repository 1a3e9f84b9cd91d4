"""Tiny additive synthesiser for the game's music and effects.

Sounds are lists of floats in -1..1 at RATE samples per second. Notes are
mixed into a track with mix(); a looping track passes wrap=True so that a
tail running past the end comes back in at the start and the loop point is
seamless. Only the standard library is used.
"""

import array
import math
import wave

RATE = 44100
TAU = 2.0 * math.pi


def midi(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix(track, start, sound, gain=1.0, wrap=False):
    i0 = int(round(start * RATE))
    n = len(track)
    for k, v in enumerate(sound):
        i = i0 + k
        if i >= n:
            if not wrap:
                break
            i %= n
        track[i] += v * gain


def tone(freq, dur, partials=((1, 1.0),), attack=0.005, decay=0.3, sustain=0.0, release=0.02,
         sweep=None, vibrato=(0.0, 0.0), partial_decay=0.0, phase=0.0):
    """One note: partials are (multiple, amplitude) pairs.

    Envelope: linear attack, exponential fall with time constant `decay`
    towards `sustain`, then a short release at the end of `dur`.
    sweep=(to_freq, seconds) glides the pitch exponentially; vibrato is
    (rate Hz, depth in semitones); partial_decay makes upper partials die
    faster (bell- and pluck-like).
    """
    n = int(dur * RATE)
    na = max(1, int(attack * RATE))
    nr = max(1, int(release * RATE))
    out = [0.0] * n
    phases = [phase] * len(partials)
    vr, vd = vibrato
    for i in range(n):
        t = i / RATE
        f = freq
        if sweep:
            to, secs = sweep
            k = min(1.0, t / secs)
            f = freq * (to / freq) ** k
        if vd:
            f *= 2.0 ** (vd * math.sin(TAU * vr * t) / 12.0)
        if i < na:
            env = i / na
        else:
            env = sustain + (1.0 - sustain) * math.exp(-(t - attack) / decay)
        if i >= n - nr:
            env *= (n - i) / nr
        s = 0.0
        for j, (mult, amp) in enumerate(partials):
            phases[j] += TAU * f * mult / RATE
            a = amp
            if partial_decay:
                a *= math.exp(-t * partial_decay * (mult - 1))
            s += a * math.sin(phases[j])
        out[i] = s * env
    return out


def noise(dur, rng, attack=0.001, decay=0.05, release=0.005):
    n = int(dur * RATE)
    na = max(1, int(attack * RATE))
    nr = max(1, int(release * RATE))
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        env = i / na if i < na else math.exp(-(t - attack) / decay)
        if i >= n - nr:
            env *= (n - i) / nr
        out[i] = rng.uniform(-1.0, 1.0) * env
    return out


def lowpass(x, cutoff):
    a = 1.0 - math.exp(-TAU * cutoff / RATE)
    y, out = 0.0, [0.0] * len(x)
    for i, v in enumerate(x):
        y += a * (v - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    lo = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, lo)]


def bandpass(x, low, high):
    return lowpass(highpass(x, low), high)


def fade(x, fade_in=0.0, fade_out=0.0):
    n = len(x)
    fi, fo = int(fade_in * RATE), int(fade_out * RATE)
    for i in range(min(fi, n)):
        x[i] *= i / fi
    for i in range(min(fo, n)):
        x[n - 1 - i] *= i / fo
    return x


def peak(x):
    return max((abs(v) for v in x), default=0.0)


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x)) if x else 0.0


def normalize(x, target=0.89):
    p = peak(x)
    if p == 0.0:
        raise ValueError("silent sound cannot be normalised")
    g = target / p
    return [v * g for v in x]


def soft_clip(x, drive=1.0):
    """Gentle saturation for busy mixes, applied before normalising."""
    return [math.tanh(v * drive) for v in x]


def write_wav(path, x, rate=RATE):
    data = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in x))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        ch, width, n = w.getnchannels(), w.getsampwidth(), w.getnframes()
        raw = w.readframes(n)
    if width != 2:
        raise ValueError("16-bit wav expected")
    data = array.array("h")
    data.frombytes(raw)
    if ch > 1:
        data = data[::ch]
    return [v / 32768.0 for v in data], n
