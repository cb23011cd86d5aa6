#!/usr/bin/env bash
# Benchmark of tavrel on simulated populations: the fast build against the reference
# build (TAVREL_REFERENCE_SCAN=ON), side by side in one run. See README.md, section
# "Benchmark". Needs cmake, a C++ compiler, GNU time (/usr/bin/time) and awk.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: bench/run.sh [options]
  --sizes "N ..."   genotyped animals of each population (default "5000 20000 80000")
  --rows R          pedigree rows per genotyped animal, 3 to 5 (default 5)
  --threads "T ..." thread counts to time (default "1 2")
  --runs N          timed runs of each program per size and thread count (default 3)
  --ref-max N       time the reference build only up to this size (default: every size)
  --segments A X    autosomal and X-specific segments (default 500 30)
  --dir DIR         scratch directory for builds and populations (default /tmp/tavrel-bench)
  --quick           --sizes "2000 5000" --runs 1
EOF
}

sizes="5000 20000 80000"
rows=5
threads="1 2"
runs=3
refmax=""
auto=500
xsegs=30
dir=/tmp/tavrel-bench
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes="$2"; shift 2 ;;
    --rows) rows="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --ref-max) refmax="$2"; shift 2 ;;
    --segments) auto="$2"; xsegs="$3"; shift 3 ;;
    --dir) dir="$2"; shift 2 ;;
    --quick) sizes="2000 5000"; runs=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
[ -x /usr/bin/time ] || { echo "bench: GNU time (/usr/bin/time) is needed" >&2; exit 2; }

src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

build() {  # build DIR [cmake options...]
  local b="$1"; shift
  cmake -S "$src" -B "$b" -DCMAKE_BUILD_TYPE=Release -DTAVREL_TESTS=OFF "$@" >"$b.log" 2>&1 &&
    cmake --build "$b" -j2 --target tavrel tavrel-sim tavrel-readbench >>"$b.log" 2>&1 ||
    { echo "bench: build failed, see $b.log" >&2; exit 1; }
}
echo "building the fast and the reference build in $dir ..."
build "$dir/build-fast" -DTAVREL_REFERENCE_SCAN=OFF
build "$dir/build-ref" -DTAVREL_REFERENCE_SCAN=ON
fast="$dir/build-fast/tavrel"
ref="$dir/build-ref/tavrel"
sim="$dir/build-fast/tools/tavrel-sim"
readbench="$dir/build-fast/bench/tavrel-readbench"

median() { sort -g | awk '{v[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# One timed run: prints "wall cpu peakMiB". The reports stay in the working directory.
timed() {  # timed WORKDIR BINARY THREADS
  local t0 t1 res
  res=$(mktemp)
  t0=$(date +%s%N)
  (cd "$1" && /usr/bin/time -f "%U %S %M" -o "$res" "$2" "$3" >/dev/null 2>&1)
  t1=$(date +%s%N)
  awk -v w="$(( (t1 - t0) / 1000000 ))" '{printf "%.3f %.3f %.1f\n", w / 1000, $1 + $2, $3 / 1024}' "$res"
  rm -f "$res"
}

printf '\n%-9s %-7s %-5s %3s %9s %9s %9s %8s %8s\n' genotyped rows build thr wall_s cpu_s peak_MiB best extra
for g in $sizes; do
  animals=$((g * rows))
  pop="$dir/pop-$g-$rows-$auto-$xsegs"
  if [ ! -f "$pop/work/hap.found" ]; then
    "$sim" --quiet --out "$pop/work" --animals "$animals" --genotyped "$(awk -v r="$rows" 'BEGIN {print 1 / r}')" \
      --autosomal "$auto" --xsegments "$xsegs"
  fi
  work="$pop/work"
  doref=1
  if [ -n "$refmax" ] && [ "$g" -gt "$refmax" ]; then doref=0; fi
  summary="$dir/summary-$g.txt"
  : >"$summary"
  for t in $threads; do
    : >"$dir/fast.$t" ; : >"$dir/ref.$t"
    for ((i = 1; i <= runs; i++)); do
      timed "$work" "$fast" "$t" >>"$dir/fast.$t"
      cp "$work/bestmatches" "$dir/best.fast.$t"; cp "$work/bestmatchesEXTRA" "$dir/extra.fast.$t"
      if [ "$doref" = 1 ]; then
        timed "$work" "$ref" "$t" >>"$dir/ref.$t"
        cp "$work/bestmatches" "$dir/best.ref.$t"; cp "$work/bestmatchesEXTRA" "$dir/extra.ref.$t"
      fi
    done
    for b in fast ref; do
      [ -s "$dir/$b.$t" ] || continue
      w=$(awk '{print $1}' "$dir/$b.$t" | median)
      c=$(awk '{print $2}' "$dir/$b.$t" | median)
      m=$(awk '{print $3}' "$dir/$b.$t" | median)
      printf '%-9s %-7s %-5s %3s %9.3f %9.3f %9.1f %8d %8d\n' "$g" "$animals" "$b" "$t" "$w" "$c" "$m" \
        "$(($(wc -l <"$dir/best.$b.$t") - 1))" "$(($(wc -l <"$dir/extra.$b.$t") - 1))"
      echo "$b $t $w $m" >>"$summary"
    done
    if [ "$doref" = 1 ]; then
      # Wall-time ratio of each side-by-side pair, reference over fast.
      pair=$(paste "$dir/ref.$t" "$dir/fast.$t" | awk '{print $1 / $4}' | median)
      same=no
      cmp -s "$dir/best.fast.$t" "$dir/best.ref.$t" && cmp -s "$dir/extra.fast.$t" "$dir/extra.ref.$t" && same=yes
      echo "ratio $t $pair $same" >>"$summary"
    fi
  done

  # Reading hap.found: the reader's own time against wc -l on the same file.
  : >"$dir/read" ; : >"$dir/wc"
  for ((i = 1; i <= runs + 2; i++)); do
    (cd "$work" && "$readbench" 2>"$dir/readbench.err" >/dev/null)
    awk '$1 == "hapread_s" {print $2}' "$dir/readbench.err" >>"$dir/read"
    t0=$(date +%s%N); wc -l "$work/hap.found" >/dev/null; t1=$(date +%s%N)
    echo "$(( (t1 - t0) / 1000 ))" | awk '{print $1 / 1e6}' >>"$dir/wc"
  done
  tables=$(awk '$1 == "table_bytes" {print $2}' "$dir/readbench.err")
  hapb=$(awk '$1 == "hap_bytes" {print $2}' "$dir/readbench.err")
  echo "read $(median <"$dir/read") $(median <"$dir/wc") $(stat -c %s "$work/hap.found") $tables $hapb" >>"$summary"
done

echo
echo "Ratios (medians of side-by-side pairs; reports compared byte for byte):"
for g in $sizes; do
  s="$dir/summary-$g.txt"
  awk -v g="$g" '
    $1 == "ratio" { printf "  %6d genotyped, %s thread(s): reference / fast wall time %.2f, reports identical: %s\n", g, $2, $3, $4 }
    $1 == "fast" { w[$2] = $3; m[$2] = $4 }
    $1 == "ref" { rw[$2] = $3 }
    $1 == "read" { rd = $2; wc = $3; mb = $4 / 1048576; tb = $5 / 1048576; hb = $6 / 1048576 }
    END {
      if ((1 in w) && (2 in w)) printf "  %6d genotyped: fast, 1 thread / 2 threads wall time %.2f\n", g, w[1] / w[2]
      if ((2 in w) && (1 in rw)) printf "  %6d genotyped: reference 1 thread / fast 2 threads wall time %.2f\n", g, rw[1] / w[2]
      printf "  %6d genotyped: reading hap.found (%.0f MiB) %.3f s, wc -l %.3f s, ratio %.2f\n", g, mb, rd, wc, rd / wc
      for (t in m) printf "  %6d genotyped: tables %.1f MiB (haplotype numbers %.1f MiB), peak %.1f MiB with %s thread(s), ratio %.2f\n", g, tb, hb, m[t], t, m[t] / tb
    }' "$s"
done
