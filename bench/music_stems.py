#!/usr/bin/python3
"""Measures a song from per-channel stems rendered by the real engine.

    bench/music_stems.py [--render BUILD/arblex-render] [--samples SAMPLES.txt]
                         [--name NAME] MODULE [MODULE...]

Each module plays one pass (arblex-render --stats), rendered once whole and
once per channel (--channels N: the other channels' level is 0, so the four
stems add up to the mix to the sample), with the row and tick traces beside.
Printed per module:
  - one pass's length and where the flow returns (the loop point);
  - per song position, channel 3 over channel 4 in dB (our song keeps the lead
    on 3, the chords on 4), and the share of half-second windows where 4 is
    louder;
  - the bass (channel 2): H2 and H3 against H1 on held notes (median over the
    notes, from --samples' cycle lengths), its note changes' steps in LSB and
    how many of those over 8 no other voice masks (a note started on the same
    row whose first 10 ms peak at twice the step or more);
  - every tone portamento's end against its target, in cents, and every held
    pitched note against the note written (needs --samples);
  - the mix's energy under 100 Hz, from 100 to 250 Hz and from 2 to 8 kHz, as
    dB of the whole;
  - clicks at rests: the step where a channel's mix volume falls to 0.
Floating point is fine here: this is a measuring tool, not the replayer.
"""
import argparse
import math
import os
import re
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 1193180 / 75          # the engine's sample clock
TICK = 318                   # samples a tick
STEP_CONSTANT = 57600
ROW0 = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339,
        320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127,
        120, 113]


def period_table():
    # Rebuilt the way the format's table is made (each finetune 1/8 semitone),
    # rounded; the replayer's own table is what the traces show, this is only
    # for finding a written note's column.
    return ROW0


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def read_wav(path):
    with wave.open(path) as w:
        data = np.frombuffer(w.readframes(w.getnframes()), dtype=np.uint8)
    return data.astype(np.int32) - 128


class Module:
    def __init__(self, path):
        b = open(path, 'rb').read()
        # The 31-sample layout says "M." or "FL" at 1080, as the loader reads it.
        slots, orders, patterns = (31, 952, 1084) if b[1080:1082] in (b'M.', b'FL') else (15, 472, 600)
        self.names = [b[20 + 30 * i:42 + 30 * i].split(b'\0')[0].decode('latin-1').strip()
                      for i in range(slots)]
        self.length = b[orders - 2]
        self.order = list(b[orders:orders + 128])
        self.base = patterns
        count = max(x for x in self.order if x < 128) + 1
        self.patterns = []
        for p in range(count):
            rows = []
            for r in range(64):
                cells = []
                for c in range(4):
                    o = self.base + p * 1024 + r * 16 + c * 4
                    x = b[o:o + 4] if o + 4 <= len(b) else b'\0\0\0\0'
                    cells.append(((x[0] & 0xF0) | (x[2] >> 4), ((x[0] & 15) << 8) | x[1],
                                  x[2] & 15, x[3]))
                rows.append(cells)
            self.patterns.append(rows)

    def cell(self, position, row, channel):
        return self.patterns[self.order[position]][row][channel]


def sample_cycles(path):
    """Bytes per cycle of each pitched sample of a song source, by slot."""
    cycles = {}
    slot = None
    for line in open(path):
        line = line.split(';')[0].strip()
        m = re.match(r'sample (\d+)', line)
        if m:
            slot = int(m.group(1))
            continue
        m = re.search(r'cycle ([0-9/]+)(\s+to)?', line)
        if slot and line.startswith('layer') and m and not m.group(2):
            num, _, den = m.group(1).partition('/')
            cycles.setdefault(slot, []).append(float(num) / float(den or 1))
    out = {}
    for slot, cs in cycles.items():
        first = cs[0]
        near = [c for c in cs if 0.9 < c / first < 1.1]
        out[slot] = len(near) / sum(1 / c for c in near)
    return out


def band_db(x, lo, hi):
    seg = 8192
    win = np.hanning(seg)
    total = np.zeros(seg // 2 + 1)
    for i in range(0, len(x) - seg, seg // 2):
        s = x[i:i + seg].astype(float)
        s = s - s.mean()
        total += np.abs(np.fft.rfft(s * win)) ** 2
    f = np.fft.rfftfreq(seg, 1 / RATE)
    whole = total[f > 0].sum()
    part = total[(f >= lo) & (f < hi) & (f > 0)].sum()
    return 10 * math.log10(part / whole) if part > 0 else -99


def rms(x):
    return math.sqrt(float(np.mean(x.astype(float) ** 2))) if len(x) else 0.0


def db(a, b):
    return 20 * math.log10(a / b) if a > 0 and b > 0 else float('nan')


def measure(module_path, render, samples_path, name):
    mod = Module(module_path)
    stats = run([render, module_path, '--stats'])
    ticks = int(re.search(r'length: (\d+) ticks', stats).group(1))
    end = stats.splitlines()[1]
    seconds = ticks * TICK / 15909 + 1e-6
    tmp = tempfile.mkdtemp(prefix='arblex-stems-')
    stems = []
    for heard in ['1,2,3,4', '1', '2', '3', '4']:
        out = os.path.join(tmp, heard.replace(',', '') + '.wav')
        run([render, module_path, '-o', out, '--max-seconds', '%.6f' % seconds,
             '--channels', heard])
        stems.append(read_wav(out))
    mix, ch = stems[0], stems[1:]
    rows = run([render, module_path, '--trace-rows', '--max-ticks', str(ticks)]).splitlines()
    trace = run([render, module_path, '--trace-ticks', '--max-ticks', str(ticks)]).splitlines()
    state = {}  # tick -> [(period, volume, step, mixVolume)] * 4
    for line in trace:
        parts = line.split(' | ')
        if len(parts) != 5:
            continue
        n = int(parts[0].split()[0])
        state[n] = [tuple(int(v) for v in p.split()) for p in parts[1:]]
    cycles = sample_cycles(samples_path) if samples_path else {}

    print('== %s (%s)' % (name, os.path.basename(module_path)))
    print('one pass: %d ticks, %.2f s; %s' % (ticks, ticks * TICK / RATE, end))

    # Row fetches: the notes started, per channel, with the tick.
    fetches = []
    for line in rows:
        f = line.split()
        if len(f) == 5 and f[4] == 'F':
            fetches.append((int(f[0]), int(f[1]), int(f[2])))
    notes = [[] for _ in range(4)]  # (tick, sample, written period, command, param, pos)
    current = [0] * 4
    for n, pos, row in fetches:
        for c in range(4):
            s, p, cmd, par = mod.cell(pos, row, c)
            if s:
                current[c] = s
            if p:
                notes[c].append((n, current[c], p, cmd, par, pos))

    # Lead over chords, per position.
    print('position: ch3 over ch4 dB, windows with ch4 louder, mix level in dB of the first'
          ' full statement (the third position played)')
    pos_ticks = {}
    for n, pos, row in fetches:
        pos_ticks.setdefault(pos, [n, n])[1] = n
    order_seen = sorted(pos_ticks.items(), key=lambda kv: kv[1][0])
    line = []
    spans = [(a * TICK, min(len(mix), (b + 6) * TICK)) for _, (a, b) in order_seen]
    reference = rms(mix[spans[min(2, len(spans) - 1)][0]:spans[min(2, len(spans) - 1)][1]])
    for pos, (a, b) in order_seen:
        lo, hi = a * TICK, min(len(mix), (b + 6) * TICK)
        x3, x4 = ch[2][lo:hi], ch[3][lo:hi]
        win = int(RATE / 2)
        louder = total = 0
        for i in range(0, len(x3) - win + 1, win):
            r3, r4 = rms(x3[i:i + win]), rms(x4[i:i + win])
            if r3 > 0.5:
                total += 1
                louder += r4 > r3
        line.append('%d:%+.1f %d%% %+.1f' % (pos, db(rms(x3), rms(x4)), 100 * louder / max(1, total),
                                           db(rms(mix[lo:hi]), reference)))
    print('  ' + ', '.join(line))

    # The bass.
    bass = ch[1]
    b_notes = notes[1]
    harm = []
    steps = []
    unmasked = []
    for k, (n, s, p, cmd, par, pos) in enumerate(b_notes):
        i = n * TICK
        if i < 1 or i >= len(bass):
            continue
        step = abs(int(bass[i]) - int(bass[i - 1]))
        steps.append(step)
        masked = False
        for c in (0, 2, 3):
            if any(m[0] == n for m in notes[c]):
                if np.max(np.abs(ch[c][i:i + 160])) >= 2 * step:
                    masked = True
        if step > 8 and not masked:
            unmasked.append((n, step))
        nxt = b_notes[k + 1][0] if k + 1 < len(b_notes) else ticks
        if s in cycles and (nxt - n) * TICK >= 0.2 * RATE and n in state:
            period = state[n][1][0]
            f0 = (STEP_CONSTANT // period) / 256 * RATE / cycles[s]
            seg = bass[i + 320:nxt * TICK].astype(float)
            seg = seg - seg.mean()
            spectrum = np.abs(np.fft.rfft(seg * np.hanning(len(seg)), 1 << 16))
            freqs = np.fft.rfftfreq(1 << 16, 1 / RATE)

            def peak(f):
                band = (freqs > f * 0.97) & (freqs < f * 1.03)
                return spectrum[band].max()
            h1 = peak(f0)
            harm.append((db(peak(2 * f0), h1), db(peak(3 * f0), h1)))
    if harm:
        h = np.array(harm)
        print('bass: H2 %+.1f dB, H3 %+.1f dB under H1 (median of %d held notes)'
              % (np.median(h[:, 0]), np.median(h[:, 1]), len(h)))
    if steps:
        print('bass note changes: %d, median step %.0f LSB, over 4: %d, over 8: %d, of them'
              ' unmasked: %d' % (len(steps), np.median(steps), sum(s > 4 for s in steps),
                                 sum(s > 8 for s in steps), len(unmasked)))
    print('mix bands: <100 Hz %.1f dB, 100-250 Hz %.1f dB, 2-8 kHz %.1f dB of the whole'
          % (band_db(mix, 0, 100), band_db(mix, 100, 250), band_db(mix, 2000, 8000)))
    print('levels: mix %.1f LSB RMS; ch1..4 %s' % (rms(mix), ' '.join('%.1f' % rms(x) for x in ch)))

    # Tone portamento: where each glide ends, and held notes' pitch.
    if cycles:
        glides = []
        worst = []
        for c in range(4):
            for k, (n, s, p, cmd, par, pos) in enumerate(notes[c]):
                nxt = notes[c][k + 1][0] if k + 1 < len(notes[c]) else ticks
                last = nxt - 1
                while last > n and (last not in state or state[last][c][3] == 0):
                    last -= 1
                if last not in state or s not in cycles:
                    continue
                period = state[last][c][0]
                # A note slid by 1xx or 2xx ends where the slide took it.
                if period == 0 or (cmd not in (3, 5) and n in state and
                                   state[n][c][0] != period):
                    continue
                col = next((i for i, v in enumerate(ROW0) if v <= p), 35)
                cyc = cycles[s]
                nominal = 32 * 2 ** round(math.log2(cyc / 32))
                written = 261.6256 * 2 ** ((col - 12) / 12) * 32 / nominal
                heard = (STEP_CONSTANT // period) / 256 * RATE / cyc
                cents = 1200 * math.log2(heard / written)
                if (nxt - n) * TICK >= 0.1 * RATE:
                    worst.append((abs(cents), cents, c + 1, s, pos, n))
                if cmd in (3, 5):
                    glides.append('ch%d pos %d %.1f s: %+.1f' % (c + 1, pos, n * TICK / RATE,
                                                                cents))
        print('glides (end vs the written note, cents): ' + (', '.join(glides) or 'none'))
        worst.sort(reverse=True)
        far = [w for w in worst if w[0] > 10]
        print('held notes: %d, worst %+.1f cents (ch%d sample %d pos %d), over 10 cents: %d'
              % (len(worst), worst[0][1], worst[0][2], worst[0][3], worst[0][4], len(far))
              if worst else 'held notes: none')

    # Clicks where a channel falls silent by its volume.
    clicks = []
    for c in range(4):
        for n in sorted(state):
            if n - 1 in state and state[n - 1][c][3] > 0 and state[n][c][3] == 0:
                i = n * TICK
                if i < len(mix):
                    clicks.append((abs(int(ch[c][i]) - int(ch[c][i - 1])), c + 1, n))
    clicks.sort(reverse=True)
    print('volume to 0: %d times, steps over 4 LSB: %d, largest %s'
          % (len(clicks), sum(cl[0] > 4 for cl in clicks),
             '%d LSB (ch%d, %.1f s)' % (clicks[0][0], clicks[0][1], clicks[0][2] * TICK / RATE)
             if clicks else '-'))
    print()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--render', default='build/arblex-render')
    ap.add_argument('--samples', help='the song source with the samples, for cycle lengths')
    ap.add_argument('--name', action='append', default=[])
    ap.add_argument('modules', nargs='+')
    a = ap.parse_args()
    for i, m in enumerate(a.modules):
        measure(m, a.render, a.samples if i == 0 else None,
                a.name[i] if i < len(a.name) else os.path.basename(m))


if __name__ == '__main__':
    sys.exit(main())
