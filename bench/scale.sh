#!/usr/bin/env bash
# Scaling benchmark: two builds of tavrel (the new one and an earlier one) on
# simulated populations of growing size, run in turn (old, new, old, new, ...) so
# that each pair sees the same machine. Prints per size the median wall time,
# processor time and peak memory of each build, the median of the pairwise
# new/old wall ratios, whether the reports are byte for byte the old build's, and
# the growth exponent of each build's time between the two largest sizes.
# The reports of every size are kept (DIR/SIZE/reports-old, reports-new) for later
# comparisons. Needs GNU time (/usr/bin/time), awk and cmp.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: bench/scale.sh --new BIN --old BIN [options]
  --new BIN         the build under test (a tavrel binary)
  --old BIN         the build it is compared with (e.g. one of the previous main)
  --sizes "N ..."   genotyped animals of each population (default "20000 80000 200000")
  --big             also 1,000,000 genotyped (5,000,000 records; about 3.5 GB of disk
                    and 4 GB of memory a run)
  --threads T       threads of each run (default 2)
  --runs N          pairs of runs per size (default 3; 1 for 1,000,000)
  --sim BIN         tavrel-sim to make missing populations (default: beside --new,
                    tools/tavrel-sim)
  --pop SIZE=DIR    use DIR (a working directory with ../pedigrees.txt) for SIZE
                    instead of simulating it (may be given more than once)
  --dir DIR         scratch directory for populations and reports (default
                    /tmp/tavrel-scale)
Populations: seed 3, 5 records per genotyped animal, 500 + 30 segments up to 80,000
genotyped and 570 + 30 from 200,000 on (the sizes of the design notes).
EOF
}

new=""; old=""; sizes="20000 80000 200000"; big=0; threads=2; runs=3; sim=""; dir=/tmp/tavrel-scale
declare -A popdir=()
while [ $# -gt 0 ]; do
  case "$1" in
    --new) new="$2"; shift 2 ;;
    --old) old="$2"; shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    --big) big=1; shift ;;
    --threads) threads="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --sim) sim="$2"; shift 2 ;;
    --pop) popdir[${2%%=*}]="${2#*=}"; shift 2 ;;
    --dir) dir="$2"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
[ -n "$new" ] && [ -n "$old" ] || { usage >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "scale: GNU time (/usr/bin/time) is needed" >&2; exit 2; }
new=$(readlink -f "$new"); old=$(readlink -f "$old")
[ -n "$sim" ] || sim="$(dirname "$new")/tools/tavrel-sim"
[ "$big" = 1 ] && sizes="$sizes 1000000"
mkdir -p "$dir"; dir=$(cd "$dir" && pwd)

median() { sort -g | awk '{v[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# The working directory of a size: given, or simulated once and kept.
population() {
  local g="$1"
  if [ -n "${popdir[$g]:-}" ]; then echo "${popdir[$g]}"; return; fi
  local w="$dir/pop$g/work" auto=500
  [ "$g" -ge 200000 ] && auto=570
  if [ ! -f "$w/hap.found" ]; then
    echo "simulating $g genotyped animals in $w ..." >&2
    "$sim" --out "$w" --animals $((g * 5)) --genotyped 0.2 --seed 3 --autosomal $auto --xsegments 30 --quiet >&2
  fi
  echo "$w"
}

# One timed run of BIN in a copy of working directory W made of links (the reports
# are written there, never beside the population): "wall cpu peakKB status".
run_one() {
  local bin="$1" w="$2" run="$3"
  rm -rf "$run"; mkdir -p "$run/work"
  ln -s "$(readlink -f "$w/../pedigrees.txt")" "$run/pedigrees.txt"
  for f in "$w"/*; do
    case "$(basename "$f")" in bestmatches*|NewAnim*) ;; *) ln -s "$(readlink -f "$f")" "$run/work/";; esac
  done
  local st=0
  (cd "$run/work" && /usr/bin/time -f "%e %U %S %M" -o "$run/time" "$bin" "$threads" >"$run/stdout" 2>"$run/stderr") || st=$?
  awk -v st=$st '{printf "%s %.2f %s %s\n", $1, $2 + $3, $4, st}' "$run/time"
}

same_reports() {  # same_reports DIR_A DIR_B
  local f
  for f in bestmatches bestmatchesEXTRA NewAnimPed NewAnimHap; do
    if [ -f "$1/work/$f" ] || [ -f "$2/work/$f" ]; then cmp -s "$1/work/$f" "$2/work/$f" || return 1; fi
  done
}

printf '%-9s %-5s %9s %9s %9s  %s\n' genotyped build wall_s cpu_s peak_MB "new/old wall (pairs), reports"
declare -A tnew=() told=()
for g in $sizes; do
  w=$(population "$g")
  n=$runs; [ "$g" -ge 1000000 ] && [ "$runs" -gt 1 ] && n=1
  rm -f "$dir/$g.old" "$dir/$g.new"; ratios=""; same=yes
  for i in $(seq "$n"); do
    r_old=$(run_one "$old" "$w" "$dir/$g/run-old"); echo "$r_old" >>"$dir/$g.old"
    r_new=$(run_one "$new" "$w" "$dir/$g/run-new"); echo "$r_new" >>"$dir/$g.new"
    ratios="$ratios $(echo "$r_new $r_old" | awk '{printf "%.3f", $1 / $5}')"
    same_reports "$dir/$g/run-old" "$dir/$g/run-new" || same=NO
  done
  # Keep the reports of the last pair for later comparisons.
  for b in old new; do rm -rf "$dir/$g/reports-$b"; mkdir -p "$dir/$g/reports-$b"; cp "$dir/$g/run-$b"/work/{bestmatches,bestmatchesEXTRA} "$dir/$g/reports-$b/" 2>/dev/null || true; done
  for b in old new; do
    wall=$(awk '{print $1}' "$dir/$g.$b" | median); cpu=$(awk '{print $2}' "$dir/$g.$b" | median)
    peak=$(awk '{print $3 / 1024}' "$dir/$g.$b" | median)
    extra=""; [ $b = new ] && extra="$(echo $ratios | tr ' ' '\n' | median) ($ratios ), reports same: $same"
    printf '%-9s %-5s %9.2f %9.2f %9.0f  %s\n' "$g" "$b" "$wall" "$cpu" "$peak" "$extra"
    if [ $b = new ]; then tnew[$g]=$wall; else told[$g]=$wall; fi
  done
done
# Growth exponent between the two largest sizes: log(t2 / t1) / log(g2 / g1).
set -- $sizes
if [ $# -ge 2 ]; then
  g1=${@:$#-1:1}; g2=${@:$#:1}
  for b in old new; do
    if [ $b = old ]; then t1=${told[$g1]}; t2=${told[$g2]}; else t1=${tnew[$g1]}; t2=${tnew[$g2]}; fi
    awk -v a="$t1" -v b="$t2" -v g1="$g1" -v g2="$g2" -v n=$b \
      'BEGIN {printf "growth exponent of %s from %d to %d genotyped: %.2f\n", n, g1, g2, log(b / a) / log(g2 / g1)}'
  done
fi
