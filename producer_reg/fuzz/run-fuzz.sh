#!/usr/bin/env bash
# Fuzzes the workbook reading for a short time, starting from the kept corpus
# and crash files. New inputs go to a scratch folder, never into the
# repository; a crash fails and leaves its file there (to be kept in crashes/
# once mended). Usage: run-fuzz.sh <fuzz_workbook> [seconds]
set -uo pipefail
bin=$1
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/vln-fuzz.XXXXXX)
mkdir "$work/new"
"$bin" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/new" "$here/corpus" "$here/crashes"
status=$?
if [ $status -ne 0 ]; then
  echo "fuzz_workbook failed ($status); its files are in $work:"
  ls -l "$work"
  exit $status
fi
rm -rf "$work"
