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
play=$B/bench/play/bench_play
for p in "$game" "$bare" "$board" "$play" "$B/bench/play/bench_frame_allocs" "$B/bench/engine/bench_startup"; do
  [ -x "$p" ] || { echo "run-benchmarks: $p is not built (cmake --build --preset release)" >&2; exit 1; }
done

rows=()
# row FIGURE MEASURED REFERENCE RATIO GOAL MET
row() { rows+=("| $1 | $2 | $3 | $4 | $5 | $6 |"); }
result() { grep -m1 "^RESULT $1 " "$2" | cut -d' ' -f3-; }
yes_no() { awk -v a="$1" -v op="$2" -v b="$3" 'BEGIN { r = (op == "<=") ? a <= b : a >= b; print r ? "yes" : "no" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }

load() { cut -d' ' -f1 /proc/loadavg; }

echo "== whole levels, the whole process's CPU (bench_play), frames only beside (bench_board_play)"
l=$(load)
TIMEFORMAT='%3U %3S'
{ time "$play" 3 >"$out/play.txt" 2>&1; } 2>"$out/play-cpu.txt" || { cat "$out/play.txt"; exit 1; }
read -r pgame _ <<<"$(result play_levels "$out/play.txt")"
read -r pu ps <"$out/play-cpu.txt"
px=$(awk -v g="$pgame" -v u="$pu" -v s="$ps" 'BEGIN { printf "%.0f", g / (u + s) }')
"$board" 3 levels >"$out/board.txt" 2>&1 || { cat "$out/board.txt"; exit 1; }
fx=$(result levels_x_real "$out/board.txt")
row "headless whole-level play, levels 1-10 x 3 seeds, whole process's CPU (load $l)" "${px} x real time" \
  "frames only: ${fx} x" "$(ratio "$px" "$fx")" ">= 10000 x, whole process" "$(yes_no "$px" ">=" 10000)"

echo "== levels 1-100 on the rules alone and through the frames (bench_board_play)"
l=$(load)
"$board" 3 rules >"$out/rules.txt" 2>&1 || { cat "$out/rules.txt"; exit 1; }
read -r framed alone times < <(result rules_alone_games_per_s "$out/rules.txt")
row "levels 1-100 x 3 seeds played on the rules alone (whole-process CPU; load $l)" "${alone} games/s" \
  "through the frames: ${framed} games/s" "$times" ">= 100" "$(yes_no "$times" ">=" 100)"

echo "== the rainbow sweep, three runs"
l=$(load)
worsts=() met=yes warms=()
for run in 1 2 3; do
  "$board" 1 sweep >"$out/sweep-$run.txt" 2>&1 || { cat "$out/sweep-$run.txt"; exit 1; }
  read -r worst warm < <(result sweep_worst_ms "$out/sweep-$run.txt")
  worsts+=("$worst") warms+=("$warm")
  [ "$(yes_no "$worst" "<=" 0.1)" = yes ] || met=no
done
row "heaviest frame, rainbow sweep of a full 9 x 9 board, worst frame of 20 sweeps a run, 3 runs (load $l)" \
  "${worsts[0]} / ${worsts[1]} / ${worsts[2]} ms" "warm medians ${warms[0]} / ${warms[1]} / ${warms[2]} ms" "-" \
  "<= 0.1 ms in each run" "$met"

echo "== allocations per frame (bench_frame_allocs)"
"$B/bench/play/bench_frame_allocs" >"$out/allocs.txt" 2>&1 || { cat "$out/allocs.txt"; exit 1; }
read -r aboard agame await azboard azgame < <(result frame_allocs "$out/allocs.txt")
row "heap allocations per frame in steady play: board / whole game / whole game while the board waits" \
  "$aboard / $agame / $await" "frames with none: board $azboard, game $azgame" "-" "none while the board waits" \
  "$(yes_no "$await" "<=" 0)"

if command -v valgrind >/dev/null 2>&1; then
  echo "== instructions of one round of the levels (callgrind)"
  l=$(load)
  valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" "$board" 1 levels >"$out/callgrind.txt" 2>&1
  ir=$(grep -m1 "Collected" "$out/callgrind.txt" | awk '{ printf "%.0f", $NF / 1e6 }')
  row "instructions per round of the levels (callgrind, bench_board_play 1 levels; load $l)" "${ir} M" "583 M before this work" "$(ratio "$ir" 583)" \
    "about half (<= 300 M)" "$(yes_no "$ir" "<=" 300)"
fi

echo "== a bot through the driver (Python client)"
l=$(load)
python3 bench/board/driver_bot.py "$game" 3 >"$out/driver.txt" 2>&1 || { cat "$out/driver.txt"; exit 1; }
read -r dgame dclient dpiped _ < <(result driver_bot "$out/driver.txt")
cx=$(awk -v g="$dgame" -v w="$dclient" 'BEGIN { printf "%.0f", g / w }')
px=$(awk -v g="$dgame" -v w="$dpiped" 'BEGIN { printf "%.0f", g / w }')
row "a bot through the driver (Python client, best group; load $l)" "${cx} x real time" "same commands piped: ${px} x" \
  "$(ratio "$cx" "$px")" ">= 3000 x" "$(yes_no "$cx" ">=" 3000)"

echo "== start-up (bench_startup, beside the bare windows)"
l=$(load)
"${display[@]}" $B/bench/engine/bench_startup "$game" 15 >"$out/startup.txt" 2>&1 || { cat "$out/startup.txt"; exit 1; }
read -r first barefirst stillfirst < <(result startup_first_frame_ms "$out/startup.txt")
r=$(ratio "$first" "$barefirst")
row "start to first drawn frame, window under Xvfb (load $l)" "${first} ms" \
  "drawing bare SDL window: ${barefirst} ms (one that draws nothing: ${stillfirst} ms)" "$r" \
  "<= 1.3 x the drawing bare window" "$(yes_no "$r" "<=" 1.3)"
read -r headless dummy < <(result headless_frames1_ms "$out/startup.txt")
r=$(ratio "$headless" "$dummy")
row "headless --frames 1, spawn to exit (load $l)" "${headless} ms" "bare SDL start, dummy driver: ${dummy} ms" "$r" \
  "<= 2.5 x the bare SDL start" "$(yes_no "$r" "<=" 2.5)"

echo "== memory, windowed, level 1 for 60 s beside a drawing bare window"
l=$(load)
data=$(mktemp -d)
"${display[@]}" python3 bench/memory/rss_watch.py 60 -- "$game" --level 1 --bot best --frames 3600 --seed 3 \
  --data-dir "$data" -- "$bare" --frames 3600 --draw >"$out/memory.txt" 2>&1 || { cat "$out/memory.txt"; exit 1; }
rm -rf "$data"
read -r peak barepeak early late < <(result memory_mb "$out/memory.txt")
over=$(awk -v a="$peak" -v b="$barepeak" 'BEGIN { printf "%.1f", a - b }')
grow=$(awk -v a="$late" -v b="$early" 'BEGIN { printf "%+.1f", a - b }')
flat=$(awk -v g="$grow" 'BEGIN { print (g <= 2) ? "yes" : "no" }')
row "peak memory, windowed, playing level 1 for 60 s (load $l)" "${peak} MB (${grow} MB during play)" \
  "drawing bare SDL window: ${barepeak} MB" "+${over} MB" "<= drawing bare + 40 MB, not rising" \
  "$( [ "$(yes_no "$over" "<=" 40)" = yes ] && [ "$flat" = yes ] && echo yes || echo no)"

echo "== ten levels in a row in one engine"
l=$(load)
"$board" 1 long >"$out/long.txt" 2>&1 || { cat "$out/long.txt"; exit 1; }
read -r o1 o10 t1 t10 h1 h10 < <(result long_play "$out/long.txt")
row "long play, levels 1-10 in a row: objects / pictures / heap after level 10 (load $l)" "$o10 / $t10 / ${h10} MB" \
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
