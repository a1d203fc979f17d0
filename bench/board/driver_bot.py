#!/usr/bin/env python3
"""A bot playing through the JSON-lines driver, as a script or a tool would, beside the same
commands piped in at once (the driver's own speed without a client waiting on each answer).

    driver_bot.py TUMBLECRATE [ROUNDS]

Levels 1 to 10 with seeds 1000, 1001, ... (ROUNDS seeds, default 3): after each settle the bot
asks `state` for the board's colours (`"grid":true`) and taps the biggest group of one colour. Game seconds are the sum of
the `settle` answers; the figure is game seconds per wall second. Prints a line
"RESULT driver_bot GAME_S CLIENT_WALL_S PIPED_WALL_S TAPS" for scripts/run-benchmarks.sh."""
import json
import subprocess
import sys
import tempfile
import time

def best_group(state):
    """The first cell (in row order) of the biggest group of plain boxes of one colour, read from
    the state's "grid": one string a row, the colour's digit for a plain box, "." otherwise."""
    rows, cols = state["rows"], state["columns"]
    grid = {}
    for i, row in enumerate(state["grid"]):
        for j, ch in enumerate(row):
            if ch != ".":
                grid[(i, j)] = ch
    seen, best, best_size = set(), None, 1
    for start in sorted(grid):
        if start in seen:
            continue
        colour, stack, group = grid[start], [start], []
        seen.add(start)
        while stack:
            i, j = stack.pop()
            group.append((i, j))
            for n in ((i - 1, j), (i + 1, j), (i, j - 1), (i, j + 1)):
                if n not in seen and grid.get(n) == colour and 0 <= n[0] < rows and 0 <= n[1] < cols:
                    seen.add(n)
                    stack.append(n)
        if len(group) > best_size:
            best, best_size = start, len(group)
    return best


class Driver:
    def __init__(self, exe, data_dir):
        self.p = subprocess.Popen([exe, "--headless", "--driver", "--data-dir", data_dir], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.sent = []

    def ask(self, **cmd):
        line = json.dumps(cmd)
        self.sent.append(line)
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        answer = json.loads(self.p.stdout.readline())
        if not answer.get("ok"):
            raise RuntimeError(f"{line}: {answer}")
        return answer

    def close(self):
        self.ask(cmd="quit")
        self.p.wait()


def main():
    exe = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    game_s, taps = 0.0, 0
    with tempfile.TemporaryDirectory() as data:
        d = Driver(exe, data)
        t0 = time.monotonic()
        for r in range(rounds):
            for level in range(1, 11):
                d.ask(cmd="load", level=level, seed=1000 + r)
                game_s += d.ask(cmd="settle")["seconds"]
                for _ in range(300):
                    s = d.ask(cmd="state", grid=True)["state"]
                    if s["state"] != "WAITING_USER_SWAP" or s["moveLeft"] <= 0 or s["popups"]:
                        break
                    if all(t["left"] <= 0 for t in s["targets"]):
                        break
                    cell = best_group(s)
                    if cell is None:
                        break
                    d.ask(cmd="tap", i=cell[0], j=cell[1])
                    taps += 1
                    game_s += d.ask(cmd="settle")["seconds"]
        client = time.monotonic() - t0
        script = "\n".join(d.sent) + "\n"
        d.close()
    with tempfile.TemporaryDirectory() as data:
        t0 = time.monotonic()
        subprocess.run([exe, "--headless", "--driver", "--data-dir", data], input=script, text=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        piped = time.monotonic() - t0
    print(f"driver bot, levels 1-10 x {rounds} seeds: {taps} taps, {game_s:.0f} game seconds")
    print(f"  through the Python client: {client:.2f} s wall = {game_s / client:.0f} x real time, "
          f"{taps / client:.0f} taps/s (goal >= 3000 x)")
    print(f"  the same commands piped:   {piped:.2f} s wall = {game_s / piped:.0f} x real time")
    print(f"RESULT driver_bot {game_s:.1f} {client:.3f} {piped:.3f} {taps}")


if __name__ == "__main__":
    sys.exit(main())
