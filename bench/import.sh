#!/usr/bin/env bash
# Benchmark of tavrel-import against bcftools view -Ou reading the same bgzipped VCF,
# on a simulated population (tavrel-sim --vcf): by default 20,000 genotyped animals
# and about 30,000 markers. Prints the median wall time of each over paired runs and
# their ratio, import over bcftools. With --check it also runs tavrel (one thread)
# in the simulator's working directory and in the imported one and compares the two
# report files byte for byte. Needs cmake, a C++ compiler, htslib (libhts-dev),
# bcftools and GNU time (/usr/bin/time).
set -euo pipefail

usage() {
  cat <<'EOF2'
usage: bench/import.sh [options]
  --samples N       genotyped animals (default 20000)
  --markers N       markers, about (default 30000; 50 a segment, a twentieth on the X)
  --threads "T ..." tavrel-import thread counts to time (default "1 2"); bcftools
                    runs with its default (no extra threads)
  --runs N          paired runs (default 5)
  --check           also run tavrel in both directories and compare the reports
  --dir DIR         scratch directory (default /tmp/tavrel-import-bench)
EOF2
}

samples=20000
markers=30000
threads="1 2"
runs=5
check=0
dir=/tmp/tavrel-import-bench
while [ $# -gt 0 ]; do
  case "$1" in
    --samples) samples="$2"; shift 2 ;;
    --markers) markers="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --check) check=1; shift ;;
    --dir) dir="$2"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
[ -x /usr/bin/time ] || { echo "bench: GNU time (/usr/bin/time) is needed" >&2; exit 2; }
command -v bcftools >/dev/null || { echo "bench: bcftools is needed (apt-get install bcftools)" >&2; exit 2; }

src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
b="$dir/build"
echo "building tavrel, tavrel-sim and tavrel-import in $b ..."
cmake -S "$src" -B "$b" -DCMAKE_BUILD_TYPE=Release -DTAVREL_TESTS=OFF >"$b.log" 2>&1 &&
  cmake --build "$b" -j2 --target tavrel tavrel-sim tavrel-import >>"$b.log" 2>&1 ||
  { echo "bench: build failed, see $b.log" >&2; exit 1; }
[ -x "$b/tools/tavrel-import" ] || { echo "bench: tavrel-import was not built (htslib missing?), see $b.log" >&2; exit 1; }

segs=$((markers / 50))
xsegs=$((segs / 20))
pop="$dir/pop-$samples-$markers"
exp="$pop/exp"
if [ ! -f "$pop/done" ]; then
  echo "simulating $samples genotyped animals with $segs segments ..."
  "$b/tools/tavrel-sim" --quiet --out "$pop/work" --animals $((samples * 5)) --genotyped 0.2 \
    --autosomal $((segs - xsegs)) --xsegments "$xsegs" --seglen 50 --vcf "$exp"
  touch "$pop/done"
fi
vcf="$exp.vcf.gz"
args=(--vcf "$vcf" --pedigree "$exp.pedigree.csv" --population "$exp.population.csv" --imputed "$exp.imputed.txt"
  --clones "$exp.clones.txt" --segments "$exp.segments.txt" --quiet --force)
echo "$(bcftools query -l "$vcf" | wc -l) samples, $(bcftools view -H "$vcf" | wc -l) records, $(du -m "$vcf" | cut -f1) MiB"

median() { sort -g | awk '{v[NR]=$1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
timed() {  # prints "wall cpu peakMiB" of one run of the command
  local res t0 t1
  res=$(mktemp)
  t0=$(date +%s%N)
  /usr/bin/time -f "%U %S %M" -o "$res" "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  awk -v w="$(( (t1 - t0) / 1000000 ))" '{printf "%.3f %.3f %.1f\n", w / 1000, $1 + $2, $3 / 1024}' "$res"
  rm -f "$res"
}

: >"$dir/bcftools.t"
for t in $threads; do : >"$dir/import.$t"; done
for ((i = 1; i <= runs; i++)); do
  timed bcftools view -Ou -o /dev/null "$vcf" >>"$dir/bcftools.t"
  for t in $threads; do
    timed "$b/tools/tavrel-import" "${args[@]}" --threads "$t" --out "$dir/imp/work" >>"$dir/import.$t"
  done
done
bw=$(cut -d' ' -f1 "$dir/bcftools.t" | median)
printf '\n%-24s %9s %9s %9s %8s\n' program wall_s cpu_s peak_MiB ratio
printf '%-24s %9.2f %9.2f %9.0f %8s\n' "bcftools view -Ou" "$bw" "$(cut -d' ' -f2 "$dir/bcftools.t" | median)" \
  "$(cut -d' ' -f3 "$dir/bcftools.t" | median)" 1
for t in $threads; do
  iw=$(cut -d' ' -f1 "$dir/import.$t" | median)
  printf '%-24s %9.2f %9.2f %9.0f %8.2f\n' "tavrel-import, $t thr" "$iw" "$(cut -d' ' -f2 "$dir/import.$t" | median)" \
    "$(cut -d' ' -f3 "$dir/import.$t" | median)" "$(awk -v a="$iw" -v b="$bw" 'BEGIN {print a / b}')"
done
echo "(medians of $runs runs; ratio = import wall time over bcftools wall time)"

if [ "$check" = 1 ]; then
  echo "running tavrel (one thread) in both directories ..."
  (cd "$pop/work" && "$b/tavrel" 1 >/dev/null)
  (cd "$dir/imp/work" && "$b/tavrel" 1 >/dev/null)
  for f in bestmatches bestmatchesEXTRA; do
    if cmp -s "$pop/work/$f" "$dir/imp/work/$f"; then
      echo "$f: the same bytes ($(wc -l <"$pop/work/$f") lines)"
    else
      echo "$f: DIFFERS"
      exit 1
    fi
  done
fi
