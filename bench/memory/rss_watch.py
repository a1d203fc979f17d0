#!/usr/bin/env python3
"""Peak and course of the resident memory of a windowed program and of a bare SDL window.

    rss_watch.py SECONDS -- GAME_COMMAND... -- BARE_COMMAND...

Starts both at once (so both see the same load), samples VmRSS of each every half second and
prints the peak (VmHWM), the median of the first and of the last fifth of the run, and a line
"RESULT memory_mb GAME_PEAK BARE_PEAK GAME_FIRST GAME_LAST" for scripts/run-benchmarks.sh.
Run under a display (xvfb-run -a)."""
import subprocess
import sys
import time


def status(pid, key):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        return None
    return None


def main():
    args = sys.argv[1:]
    if len(args) < 4 or args[1] != "--" or "--" not in args[2:]:
        print(__doc__, file=sys.stderr)
        return 2
    seconds = float(args[0])
    rest = args[2:]
    cut = rest.index("--")
    game_cmd, bare_cmd = rest[:cut], rest[cut + 1:]
    procs = [subprocess.Popen(c, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for c in (game_cmd, bare_cmd)]
    samples = ([], [])
    peaks = [0.0, 0.0]
    end = time.monotonic() + seconds + 5
    while time.monotonic() < end and any(p.poll() is None for p in procs):
        for k, p in enumerate(procs):
            if p.poll() is None:
                rss = status(p.pid, "VmRSS")
                hwm = status(p.pid, "VmHWM")
                if rss is not None:
                    samples[k].append(rss)
                if hwm is not None:
                    peaks[k] = max(peaks[k], hwm)
        time.sleep(0.5)
    for p in procs:
        if p.poll() is None:
            p.terminate()
        p.wait()
    game = samples[0]
    if len(game) < 5 or not samples[1]:
        print("rss_watch: too few samples", file=sys.stderr)
        return 1
    fifth = max(1, len(game) // 5)
    med = lambda v: sorted(v)[len(v) // 2]
    first, last = med(game[fifth:2 * fifth]), med(game[-fifth:])
    print(f"game: peak {peaks[0]:.1f} MB; resident {first:.1f} MB early in the run, {last:.1f} MB at its end "
          f"({len(game)} samples)")
    print(f"bare SDL window: peak {peaks[1]:.1f} MB")
    print(f"game - bare window: {peaks[0] - peaks[1]:.1f} MB (goal <= 40), growth during play {last - first:+.1f} MB")
    print(f"RESULT memory_mb {peaks[0]:.1f} {peaks[1]:.1f} {first:.1f} {last:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
