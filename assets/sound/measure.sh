#!/usr/bin/env bash
# Prints the loudness of every built sound, as the build and the test see
# it, with the play volume of its class added in ("heard" columns).
# Usage: TIDEWAKE_LOUDNESS=<build>/assets/sound/tidewake_loudness measure.sh DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
[ "$#" -eq 1 ] || die "usage: $0 DIR"
[ -x "$LOUDNESS" ] || die "set TIDEWAKE_LOUDNESS to the loudness tool the build makes"
printf "%-19s %-8s %7s %7s %7s %7s %7s %8s %8s\n" file class I Smax Mmax TP HP150 heard HPheard
for file in $(sounds_in_table); do
  cls=$(class_of "$file")
  flag=()
  [ "$(class_field "$cls" kind)" = loop ] && flag=(--loop)
  play=$(class_field "$cls" play)
  measure=$(class_field "$cls" measure)
  loudness "$1/$file" "${flag[@]}" | awk -v f="$file" -v c="$cls" -v p="$play" -v m="$measure" '{
    g = 20 * log(p / 100) / log(10); lv = (m == "I" ? $1 : $3)
    printf "%-19s %-8s %7.2f %7.2f %7.2f %7.2f %7.2f %8.2f %8.2f\n", f, c, $1, $2, $3, $4, $5, lv + g, $5 + g
  }'
done
