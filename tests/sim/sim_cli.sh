#!/usr/bin/env bash
# The harness program from the outside: a run's trace, its determinism, and
# a bad script refused with its line number before anything runs.
#   sim_cli.sh PATH/TO/tidewake-sim SCRIPTS_DIR OUTDIR
set -euo pipefail
sim="$1"; scripts="$2"; out="$3"
mkdir -p "$out"
fail() { echo "FAIL: $*"; exit 1; }

"$sim" --seed 11 --script "$scripts/new_game.txt" --trace "$out/a.jsonl"
"$sim" --seed 11 --script "$scripts/new_game.txt" --trace "$out/b.jsonl"
cmp -s "$out/a.jsonl" "$out/b.jsonl" || fail "the same seed and script gave different traces"
"$sim" --seed 12 --script "$scripts/new_game.txt" --trace "$out/c.jsonl"
cmp -s "$out/a.jsonl" "$out/c.jsonl" && fail "another seed gave the same trace"

lines=$(wc -l <"$out/a.jsonl")
[ "$lines" -eq 61 ] || fail "expected 1 snapshot and 60 frame lines, got $lines"
head -n1 "$out/a.jsonl" | grep -q '"frame":null' || fail "the snapshot line has a frame number"
head -n1 "$out/a.jsonl" | grep -q '"sounds":\["init","load harp_fire.wav"' || fail "the sound bank did not load first"
sed -n 2p "$out/a.jsonl" | grep -q '"tripNumber":1,"tripTarget":120,' || fail "trip 1 does not have target 120"
sed -n 2p "$out/a.jsonl" | grep -q '"tripClock":60,' || fail "trip 1 does not start with 60 seconds"
sed -n 2p "$out/a.jsonl" | grep -q '"tick":25,' || fail "the first frame is not 25 ms in"
sed -n 3p "$out/a.jsonl" | grep -q '"tick":50,' || fail "frames are not 25 ms apart"
tail -n1 "$out/a.jsonl" | grep -q '"clockRunning":true' || fail "the banner never started the clock"

set +e
"$sim" --script "$scripts/bad_command.txt" --trace "$out/bad.jsonl" 2>"$out/bad.err"
status=$?
set -e
[ "$status" -eq 2 ] || fail "a bad script exited $status, not 2"
grep -q ':4: unknown command' "$out/bad.err" || fail "the error does not name line 4: $(cat "$out/bad.err")"
[ ! -s "$out/bad.jsonl" ] || fail "a bad script ran before it was refused"
echo PASS
