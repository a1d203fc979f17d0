#!/usr/bin/env bash
# `make bench`: every speed and memory figure of the game, each beside its reference measured in
# the same run, as one markdown table | figure | measured | reference | ratio | goal | met? |.
# Benchmarks are measured here, never in tests. It takes a few minutes on a busy two-core machine.
#   scripts/run-benchmarks.sh            the table (and the server's rows, when its script exists)
#   scripts/run-benchmarks.sh --all      also every other benchmark program of build/release/bench
#   scripts/run-benchmarks.sh --server   also the leaderboard load benchmark (minutes of wrk)
# The programs' own reports go to build/release/bench/last-run/ for a closer look.
set -euo pipefail
cd "$(dirname "$0")/.."
B=build/release
out=$B/bench/last-run
mkdir -p "$out"
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then display=(xvfb-run -a); fi
game=$B/game/app/tumblecrate
bare=$B/bench/engine/bench_bare_window
board=$B/bench/board/bench_board_play
for p in "$game" "$bare" "$board" "$B/bench/engine/bench_startup"; do
  [ -x "$p" ] || { echo "run-benchmarks: $p is not built (cmake --build --preset release)" >&2; exit 1; }
done

rows=()
# row FIGURE MEASURED REFERENCE RATIO GOAL MET
row() { rows+=("| $1 | $2 | $3 | $4 | $5 | $6 |"); }
result() { grep -m1 "^RESULT $1 " "$2" | cut -d' ' -f3-; }
yes_no() { awk -v a="$1" -v op="$2" -v b="$3" 'BEGIN { r = (op == "<=") ? a <= b : a >= b; print r ? "yes" : "no" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }

echo "== whole levels and the rainbow sweep (bench_board_play)"
"$board" 3 >"$out/board.txt" 2>&1 || { cat "$out/board.txt"; exit 1; }
x=$(result levels_x_real "$out/board.txt")
row "headless whole-level play, levels 1-10 x 3 seeds" "${x} x real time" "-" "-" ">= 5000 x" "$(yes_no "$x" ">=" 5000)"
read -r worst warm < <(result sweep_worst_ms "$out/board.txt")
row "heaviest frame, rainbow sweep of a full 9 x 9 board (worst of 30)" "${worst} ms" "warm median ${warm} ms" "-" \
  "<= 0.17 ms" "$(yes_no "$worst" "<=" 0.17)"
read -r framed alone times < <(result rules_alone_games_per_s "$out/board.txt")
row "levels 1-100 x 3 seeds played on the rules alone (whole-process CPU)" "${alone} games/s" \
  "through the frames: ${framed} games/s" "$times" ">= 100" "$(yes_no "$times" ">=" 100)"

if command -v valgrind >/dev/null 2>&1; then
  echo "== instructions of one round of the levels (callgrind)"
  valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" "$board" 1 levels >"$out/callgrind.txt" 2>&1
  ir=$(grep -m1 "Collected" "$out/callgrind.txt" | awk '{ printf "%.0f", $NF / 1e6 }')
  row "instructions per round of the levels (callgrind)" "${ir} M" "583 M before this work" "$(ratio "$ir" 583)" \
    "about half (<= 300 M)" "$(yes_no "$ir" "<=" 300)"
fi

echo "== a bot through the driver (Python client)"
python3 bench/board/driver_bot.py "$game" 3 >"$out/driver.txt" 2>&1 || { cat "$out/driver.txt"; exit 1; }
read -r dgame dclient dpiped _ < <(result driver_bot "$out/driver.txt")
cx=$(awk -v g="$dgame" -v w="$dclient" 'BEGIN { printf "%.0f", g / w }')
px=$(awk -v g="$dgame" -v w="$dpiped" 'BEGIN { printf "%.0f", g / w }')
row "a bot through the driver (Python client, best group)" "${cx} x real time" "same commands piped: ${px} x" \
  "$(ratio "$cx" "$px")" ">= 3000 x" "$(yes_no "$cx" ">=" 3000)"

echo "== start-up (bench_startup, beside the bare window)"
"${display[@]}" $B/bench/engine/bench_startup "$game" 15 >"$out/startup.txt" 2>&1 || { cat "$out/startup.txt"; exit 1; }
read -r first barefirst < <(result startup_first_frame_ms "$out/startup.txt")
r=$(ratio "$first" "$barefirst")
row "start to first drawn frame, window under Xvfb" "${first} ms" "bare SDL window: ${barefirst} ms" "$r" \
  "<= 1.1 x the bare window" "$(yes_no "$r" "<=" 1.1)"
headless=$(result headless_frames1_ms "$out/startup.txt")
row "headless --frames 1 (spawn to exit)" "${headless} ms" "-" "-" "<= 30 ms" "$(yes_no "$headless" "<=" 30)"

echo "== memory, windowed, level 1 for 60 s beside a bare window"
data=$(mktemp -d)
"${display[@]}" python3 bench/memory/rss_watch.py 60 -- "$game" --level 1 --bot best --frames 3600 --seed 3 \
  --data-dir "$data" -- "$bare" --frames 3600 >"$out/memory.txt" 2>&1 || { cat "$out/memory.txt"; exit 1; }
rm -rf "$data"
read -r peak barepeak early late < <(result memory_mb "$out/memory.txt")
over=$(awk -v a="$peak" -v b="$barepeak" 'BEGIN { printf "%.1f", a - b }')
grow=$(awk -v a="$late" -v b="$early" 'BEGIN { printf "%+.1f", a - b }')
flat=$(awk -v g="$grow" 'BEGIN { print (g <= 2 && g >= -2) ? "yes" : "no" }')
row "peak memory, windowed, playing level 1 for 60 s" "${peak} MB (${grow} MB during play)" \
  "bare SDL window: ${barepeak} MB" "+${over} MB" "<= bare + 40 MB, flat" \
  "$( [ "$(yes_no "$over" "<=" 40)" = yes ] && [ "$flat" = yes ] && echo yes || echo no)"

echo "== ten levels in a row in one engine"
"$board" 1 long >"$out/long.txt" 2>&1 || { cat "$out/long.txt"; exit 1; }
read -r o1 o10 t1 t10 h1 h10 < <(result long_play "$out/long.txt")
row "long play, levels 1-10 in a row: objects / pictures / heap after level 10" "$o10 / $t10 / ${h10} MB" \
  "after level 1: $o1 / $t1 / ${h1} MB" "-" "no growth" \
  "$( [ "$o10" -le "$o1" ] && [ "$t10" -le "$t1" ] && echo yes || echo no)"

server_rows=()
if [ -x scripts/bench-server.sh ] || [ -f scripts/bench-server.sh ]; then
  echo "== the leaderboard server (scripts/bench-server.sh)"
  if bash scripts/bench-server.sh >"$out/server.txt" 2>&1; then
    while IFS= read -r line; do server_rows+=("$line"); done < <(grep -E '^\| ' "$out/server.txt" |
      grep -v -E '^\| *figure *\||^\| *-+ *\|')
  else
    echo "run-benchmarks: scripts/bench-server.sh failed; see $out/server.txt" >&2
  fi
fi

# The web build's rows, when `make web` has built it (and its browser is installed).
if [ -f build/web/index.html ] && [ -x /usr/bin/chromium ] && [ -d tests/web/node_modules/playwright-core ]; then
  echo "== the web build in headless chromium (tests/web/web_bench.js)"
  if node tests/web/web_bench.js >"$out/web.txt" 2>&1; then
    while IFS= read -r line; do server_rows+=("$line"); done < <(grep -E '^\| ' "$out/web.txt")
  else
    echo "run-benchmarks: tests/web/web_bench.js failed; see $out/web.txt" >&2
  fi
fi

echo
echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
echo
echo "| figure | measured | reference | ratio | goal | met? |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
[ ${#server_rows[@]} -eq 0 ] || printf '%s\n' "${server_rows[@]}"

if [ "${1:-}" = "--all" ]; then
  for b in $(find $B/bench -maxdepth 2 -type f -executable -name 'bench_*' | sort); do
    case "$b" in
      *bench_board_play | *bench_bare_window) ;;
      *bench_startup) echo "== $b" && "${display[@]}" "$b" ;;
      *) echo "== $b" && "$b" ;;
    esac
  done
fi
if [ "${1:-}" = "--server" ] && [ -x $B/bench/server/tc_server_load_bench ]; then
  echo "== $B/bench/server/tc_server_load_bench"
  $B/bench/server/tc_server_load_bench
fi
