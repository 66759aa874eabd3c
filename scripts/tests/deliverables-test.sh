#!/usr/bin/env bash
# The target that scripts/run.sh builds (vln_deliverables) makes every file
# the program finds beside itself at run time - the libraries it loads by
# name, the libraries those need from the same folder, the workbook reader it
# starts, vln-dbinit that its upgrade note names - and nothing of the tests
# and benchmarks. Asked of the build graph (ninja), without building.
#   deliverables-test.sh <build folder> <source folder>
set -uo pipefail
build=$1 src=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! query=$(ninja -C "$build" -t query vln_deliverables 2>&1); then
  echo "FAIL: no target vln_deliverables: $query" >&2
  exit 1
fi
# What it builds: its own inputs and everything they are built from.
inputs=$(sed -n '/^  input:/,/^  outputs:/p' <<<"$query" | sed -n 's/^    //p'; ninja -C "$build" -t inputs vln_deliverables)

# The names the program's code looks for in its folder.
needed=$(grep -ho '"[A-Za-z0-9_]*\.so"' "$src/receiving/forms/calldll.h" "$src/common/uDLLib.h" | tr -d '"')
needed+=" $(sed -n 's/.*kWorkbookReaderFile = "\([^"]*\)".*/\1/p' "$src/producer_reg/WorkbookProcess.cpp")"
grep -q 'filePath(QStringLiteral("vln-dbinit"))' "$src/common/DbSettings.cpp" && needed+=" vln-dbinit"
needed+=" velanIPHA"
[ "$(wc -w <<<"$needed")" -ge 7 ] || fail "found only these names in the code: $needed"
# What those libraries need from their own folder ($ORIGIN), once built.
for lib in $needed; do
  [ -f "$build/bin/$lib" ] || continue
  for dep in $(readelf -d "$build/bin/$lib" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    [ -f "$build/bin/$dep" ] && needed+=" $dep"
  done
done

for name in $needed; do
  grep -qx "bin/$name" <<<"$inputs" || fail "vln_deliverables does not build bin/$name"
done
while read -r input; do
  case "/$input" in */tests/* | */bench/* | */testing/* | *fuzz*) fail "vln_deliverables builds $input" ;; esac
done <<<"$inputs"

if [ $failures -gt 0 ]; then
  echo "0 passed, $failures failed"
  exit 1
fi
echo "1 passed, 0 failed"
