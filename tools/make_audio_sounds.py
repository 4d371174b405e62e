#!/usr/bin/env python3
"""Writes the small sound files the audio events play: tones and noise, 16-bit mono WAV.

Run from the repository root: tools/make_audio_sounds.py (writes content/sounds/audio/).
The output is deterministic, so the files in the repository match what this writes.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds", "audio")


def write(name, samples):
    os.makedirs(OUT, exist_ok=True)
    with wave.open(os.path.join(OUT, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def tone(freq, seconds, amp=0.4, attack=0.01, release=0.05):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) * min(1.0, (seconds - t) / release)
        out.append(amp * env * math.sin(2 * math.pi * freq * t))
    return out


def hum(seconds, base=55.0):
    # Whole cycles of every partial, so the file loops without a click.
    n = int(seconds * RATE)
    rng = random.Random(7)
    return [0.25 * math.sin(2 * math.pi * base * i / RATE) + 0.12 * math.sin(2 * math.pi * base * 3 * i / RATE) +
            0.03 * (rng.random() * 2 - 1) for i in range(n)]


def noise_burst(seconds, amp):
    rng = random.Random(11)
    n = int(seconds * RATE)
    return [amp * (rng.random() * 2 - 1) * (1 - i / n) ** 3 for i in range(n)]


def glide(f0, f1, seconds, amp=0.35, wobble=0.0, rate=0.0):
    # A voiced sweep from f0 to f1, with an optional vibrato, for the apes' calls.
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = f0 + (f1 - f0) * t / seconds
        if wobble:
            f *= 1 + wobble * math.sin(2 * math.pi * rate * t)
        phase += 2 * math.pi * f / RATE
        env = min(1.0, t / 0.02) * min(1.0, (seconds - t) / 0.08)
        out.append(amp * env * (0.7 * math.sin(phase) + 0.3 * math.sin(2 * phase)))
    return out


def coughs(count, gap):
    out = []
    for _ in range(count):
        out += noise_burst(0.12, 0.6) + [0.0] * int(gap * RATE)
    return out


def ticks(count, step, freq):
    # Short clicks at an even pace; whole steps, so the file loops in time.
    out = []
    for _ in range(count):
        click = tone(freq, 0.02, amp=0.25, attack=0.002, release=0.015)
        out += click + [0.0] * (int(step * RATE) - len(click))
    return out


def door_slide(seconds, f0, f1, thunk):
    # Smoothed noise over a gliding hum, swelling and fading; a closing door ends on a knock.
    rng = random.Random(13)
    n = int(seconds * RATE)
    out, low, phase = [], 0.0, 0.0
    for i in range(n):
        t = i / RATE
        low += 0.08 * ((rng.random() * 2 - 1) - low)
        phase += 2 * math.pi * (f0 + (f1 - f0) * t / seconds) / RATE
        env = math.sin(math.pi * t / seconds)
        out.append(env * (0.5 * low + 0.15 * math.sin(phase)))
    if thunk:
        out += [0.7 * s for s in noise_burst(0.12, 1.0)]
    return out


def melody(notes, step):
    out = []
    for f in notes:
        out += tone(f, step, amp=0.3, release=0.1)
    return out


write("Blip1.wav", tone(880, 0.12))
write("Blip2.wav", tone(988, 0.12))
write("Blip3.wav", tone(1175, 0.12))
write("EngineHum.wav", hum(2.0))
write("EngineStart.wav", tone(220, 0.4, amp=0.3))
write("ImpactSoft.wav", noise_burst(0.15, 0.3))
write("ImpactHard.wav", noise_burst(0.3, 0.8))
write("TrackA.wav", melody([262, 330, 392, 523, 392, 330], 0.5))
write("TrackB.wav", melody([220, 277, 330, 440, 330, 277], 0.5))
write("ShipAmbience.wav", hum(4.0, base=41.0))
write("SpaceAmbience.wav", hum(4.0, base=27.5))
write("ThrusterLoop.wav", hum(2.0, base=82.5))
write("ApeHappy.wav", glide(300, 520, 0.35))
write("ApePanic.wav", glide(500, 700, 0.6, wobble=0.08, rate=9))
write("ApeDying.wav", glide(420, 140, 0.9))
write("ApeHot.wav", glide(380, 260, 0.5, wobble=0.03, rate=4))
write("ApeCold.wav", glide(350, 330, 0.6, wobble=0.05, rate=14))
write("ApeCough.wav", coughs(3, 0.08))
write("SpinnerTick.wav", ticks(6, 0.1, 1400))
write("ApeFootstep1.wav", noise_burst(0.07, 0.25))
write("ApeFootstep2.wav", noise_burst(0.09, 0.2))
write("ApeJump.wav", glide(180, 320, 0.16, amp=0.3))
write("ApeLand.wav", noise_burst(0.18, 0.55))
write("ApeClimbGrab.wav", noise_burst(0.05, 0.35))
write("ApeClimbRelease.wav", glide(400, 250, 0.08, amp=0.2))
write("ApeHammerSwing.wav", glide(900, 300, 0.2, amp=0.15))
write("ApeWallSlide.wav", hum(1.0, base=110.0))
write("TaskSucceeded.wav", melody([523, 659, 784], 0.12))
write("TaskFailed.wav", glide(330, 165, 0.5, amp=0.3))
write("DoorOpen.wav", door_slide(0.6, 90, 160, False))
write("DoorClose.wav", door_slide(0.5, 160, 90, True))
