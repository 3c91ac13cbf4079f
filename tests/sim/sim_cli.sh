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
head -n1 "$out/a.jsonl" | grep -q '"soundCalls":\["init","load harp_fire.wav"' || fail "the sound bank did not load first"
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
# Bad command lines and scripts, and outputs that cannot be written: each
# fails with a clear message and a non-zero status, having run nothing.
printf 'click splash.cmdnew\nframes 5\n' >"$out/ok.txt"
printf 'click splash.cmdnew\n\033[2Jbogus\n' >"$out/esc.txt"
printf 'click splash.cmdnew\ngive 9 5\n' >"$out/give.txt"
printf 'click splash.cmdnew\ncheck opts.bogus 1\n' >"$out/bogus.txt"
printf 'click splash.cmdnew\nset rope 1\n' >"$out/set.txt"
printf 'click splash.cmdnew\nframes 2\ndump %s/no/such/folder/x.png\n' "$out" >"$out/dump.txt"
for set in "boatX 2147483647" "reelDivisor -1" "harpoonSpeed -1" "money 2147483647"; do
  printf 'click splash.cmdnew\nset %s\n' "$set" >"$out/set-${set%% *}.txt"
done
printf 'click splash.cmdnew\nframes 60\nset tripClock 2\nset tripEarnings 200\nframes 130\nset tripNumber 20\n' \
  >"$out/set-last-trip.txt"
mkdir -p "$out/folder"
cp "$out/ok.txt" "$out/same.txt"
# status | message the error must contain | arguments
cases=(
  "2|is a folder|--script $out/folder"
  "2|longer than 4096 characters|--script /dev/zero"
  "2|error reading script|--script /proc/self/mem"
  "2|:2: count of item 9 must be 0..1|--script $out/give.txt"
  "2|:2: no control 'bogus' on window opts|--script $out/bogus.txt"
  "2|:2: set: 'rope' is not a number field of the game state|--script $out/set.txt"
  "2|:2: set: boatX 2147483647 is outside what a game can reach|--script $out/set-boatX.txt"
  "2|:2: set: reelDivisor -1 is outside|--script $out/set-reelDivisor.txt"
  "2|:2: set: harpoonSpeed -1 is outside|--script $out/set-harpoonSpeed.txt"
  "2|:2: set: money 2147483647 is outside|--script $out/set-money.txt"
  "2|:6: set: tripNumber 20 between trips would start trip 21|--script $out/set-last-trip.txt"
  "2|the expected trace /dev/zero has a line longer than|--script $out/ok.txt --expect /dev/zero"
  "2|give one of --trace, --changes and --expect|--script $out/ok.txt --trace $out/t1 --expect $out/t2"
  "2|cannot read the expected trace|--script $out/ok.txt --expect $out/no/such/file"
  "2|:3: dump: could not write|--script $out/dump.txt"
  "2|would overwrite the script|--script $out/same.txt --trace $out/same.txt"
  "2|:2: unknown command '\\x1b[2Jbogus'|--script $out/esc.txt"
  "1|could not write the trace|--script $out/ok.txt --trace /dev/full"
)
for case in "${cases[@]}"; do
  IFS='|' read -r want message args <<<"$case"
  set +e
  # shellcheck disable=SC2086
  timeout 60 "$sim" $args >"$out/case.out" 2>"$out/case.err"
  status=$?
  set -e
  [ "$status" -eq "$want" ] || fail "$args: exit $status, not $want: $(cat "$out/case.err")"
  grep -qF -- "$message" "$out/case.err" || fail "$args: no '$message' in: $(cat "$out/case.err")"
  if LC_ALL=C grep -q $'\033' "$out/case.err"; then fail "$args: raw escape byte in the message"; fi
done
cmp -s "$out/ok.txt" "$out/same.txt" || fail "the script was overwritten by its trace"
echo PASS
