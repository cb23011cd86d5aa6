#!/usr/bin/env bash
# Benchmark of tavrel on simulated populations: the fast build against the reference
# build (TAVREL_REFERENCE_SCAN=ON), side by side in one run, and plink2's kinship
# table of the same animals when plink2 is on PATH. See README.md, section
# "Benchmark". Needs cmake, a C++ compiler, GNU time (/usr/bin/time) and awk.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: bench/run.sh [options]
  --sizes "N ..."   genotyped animals of each population (default "5000 20000 80000")
  --rows R          pedigree rows per genotyped animal, 3 to 5 (default 5)
  --threads "T ..." thread counts to time (default "1 2")
  --runs N          timed runs of each program per size and thread count (default 5)
  --ref-max N       time the reference build only up to this size (default: every size)
  --no-plink        do not time plink2
  --plink-max N     time plink2 only up to this size (default: every size)
  --segments A X    autosomal and X-specific segments (default 500 30)
  --dir DIR         scratch directory for builds and populations (default /tmp/tavrel-bench)
  --quick           --sizes "2000 5000" --runs 1
EOF
}

sizes="5000 20000 80000"
rows=5
threads="1 2"
runs=5
refmax=""
plink=1
plinkmax=""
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
    --no-plink) plink=0; shift ;;
    --plink-max) plinkmax="$2"; shift 2 ;;
    --segments) auto="$2"; xsegs="$3"; shift 3 ;;
    --dir) dir="$2"; shift 2 ;;
    --quick) sizes="2000 5000"; runs=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
[ -x /usr/bin/time ] || { echo "bench: GNU time (/usr/bin/time) is needed" >&2; exit 2; }
# Kinship cut of plink2's table: the lower bound of third-degree relatives.
kingcut=0.0442
# Bytes of plink2's kinship table per pair of animals, measured at each size for the
# disk space of the next; at first one pair in five at about 60 bytes a line.
kinpair=12
notes=()
if [ "$plink" = 1 ] && ! command -v plink2 >/dev/null 2>&1; then
  notes+=("plink2 is not on PATH: plink2 not timed (install it with: apt-get install plink2)")
  plink=0
fi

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
timed() {  # timed WORKDIR COMMAND [ARGS...]
  local t0 t1 res wd="$1"
  shift
  res=$(mktemp)
  t0=$(date +%s%N)
  (cd "$wd" && /usr/bin/time -f "%U %S %M" -o "$res" "$@" >/dev/null 2>&1)
  t1=$(date +%s%N)
  awk -v w="$(( (t1 - t0) / 1000000 ))" '{printf "%.3f %.3f %.1f\n", w / 1000, $1 + $2, $3 / 1024}' "$res"
  rm -f "$res"
}

printf '\n%-9s %-7s %-6s %2s %9s %9s %9s %8s %8s\n' genotyped rows build thr wall_s cpu_s peak_MiB best extra
for g in $sizes; do
  animals=$((g * rows))
  pop="$dir/pop-$g-$rows-$auto-$xsegs"
  simargs=(--quiet --out "$pop/work" --animals "$animals" --genotyped "$(awk -v r="$rows" 'BEGIN {print 1 / r}')"
    --autosomal "$auto" --xsegments "$xsegs")
  doplink=$plink
  if [ -n "$plinkmax" ] && [ "$g" -gt "$plinkmax" ]; then doplink=0; fi
  # The PLINK files of the genotyped animals, written once beside the population:
  # plink.ped holds about 4 bytes per allele position per animal. The simulation
  # gives the same files for the same settings, so a population made without them
  # is simulated again with them.
  if [ "$doplink" = 1 ]; then
    mkdir -p "$pop"
    free=$(df -P -B1 "$pop" | awk 'NR == 2 {print $4}')
    # Disk the timing needs: the kinship table plink2 writes (at the bytes per pair of
    # the last size timed) and, unless written before, the PLINK files (segments hold
    # at most 5/4 of the mean 50 allele positions) with the binary copy of the
    # genotypes plink2 writes while it converts them (a sixteenth of the .ped).
    need=$(awk -v g="$g" -v b="$kinpair" 'BEGIN {printf "%.0f", g * (g - 1) / 2 * b}')
    if [ ! -f "$pop/plink.done" ]; then
      need=$(awk -v n="$need" -v g="$g" -v s="$((auto + xsegs))" 'BEGIN {printf "%.0f", n + g * (48 + 4 * 63 * s) * 17 / 16}')
    fi
    if awk -v n="$need" -v f="$free" 'BEGIN {exit !(n > 0.8 * f)}'; then
      notes+=("$g genotyped: plink2 not timed: its PLINK files and kinship table need about $((need >> 20)) MiB, more than 80 % of the $((free >> 20)) MiB free in $dir")
      doplink=0
    elif [ ! -f "$pop/plink.done" ]; then
      rm -f "$pop/plink.ped" "$pop/plink.map"
      "$sim" "${simargs[@]}" --plink "$pop/plink"
      touch "$pop/plink.done"
    fi
  fi
  if [ ! -f "$pop/work/hap.found" ]; then
    "$sim" "${simargs[@]}"
  fi
  work="$pop/work"
  doref=1
  if [ -n "$refmax" ] && [ "$g" -gt "$refmax" ]; then doref=0; fi
  summary="$dir/summary-$g.txt"
  : >"$summary"
  # Each run times every thread count in turn, so that the ratios between thread
  # counts, like those between builds, come from runs side by side.
  for t in $threads; do : >"$dir/fast.$t" ; : >"$dir/ref.$t" ; : >"$dir/plink2.$t"; done
  for ((i = 1; i <= runs; i++)); do
    for t in $threads; do
      timed "$work" "$fast" "$t" >>"$dir/fast.$t"
      cp "$work/bestmatches" "$dir/best.fast.$t"; cp "$work/bestmatchesEXTRA" "$dir/extra.fast.$t"
      if [ "$doref" = 1 ]; then
        timed "$work" "$ref" "$t" >>"$dir/ref.$t"
        cp "$work/bestmatches" "$dir/best.ref.$t"; cp "$work/bestmatchesEXTRA" "$dir/extra.ref.$t"
      fi
      if [ "$doplink" = 1 ]; then
        rm -f "$dir/plink2-out.kin0"
        timed "$dir" plink2 --cow --pedmap "$pop/plink" --make-king-table --king-table-filter "$kingcut" \
          --threads "$t" --out "$dir/plink2-out" >>"$dir/plink2.$t" || true
        [ -f "$dir/plink2-out.kin0" ] ||
          { echo "bench: plink2 wrote no kinship table, see $dir/plink2-out.log" >&2; exit 1; }
      fi
    done
  done
  # Wall-time ratios of the side-by-side runs: fast with one thread over two, and
  # the reference with one thread over fast with two.
  if [ -s "$dir/fast.1" ] && [ -s "$dir/fast.2" ]; then
    # Beside it, each pair's ratio and the median of the processor time of two
    # threads over that of one for the same work: above 1 when the machine gave the
    # second thread less than a whole processor (other programs, a virtual machine's
    # host), which lowers the wall-time ratio.
    echo "tratio $(paste "$dir/fast.1" "$dir/fast.2" | awk '{print $1 / $4}' | median)" \
      "$(paste "$dir/fast.1" "$dir/fast.2" | awk '{print $5 / $2}' | median)" \
      "$(paste "$dir/fast.1" "$dir/fast.2" | awk '{printf "%s%.2f", (NR > 1 ? "," : ""), $1 / $4}')" >>"$summary"
    if [ -s "$dir/ref.1" ]; then
      echo "rtratio $(paste "$dir/ref.1" "$dir/fast.2" | awk '{print $1 / $4}' | median)" >>"$summary"
    fi
  fi
  for t in $threads; do
    for b in fast ref plink2; do
      [ -s "$dir/$b.$t" ] || continue
      w=$(awk '{print $1}' "$dir/$b.$t" | median)
      c=$(awk '{print $2}' "$dir/$b.$t" | median)
      m=$(awk '{print $3}' "$dir/$b.$t" | median)
      if [ "$b" = plink2 ]; then
        # plink2 writes one kinship table, not the two reports.
        printf '%-9s %-7s %-6s %2s %9.3f %9.3f %9.1f %8s %8s\n' "$g" "$animals" "$b" "$t" "$w" "$c" "$m" - -
        echo "kin $t $(($(wc -l <"$dir/plink2-out.kin0") - 1))" >>"$summary"
      else
        printf '%-9s %-7s %-6s %2s %9.3f %9.3f %9.1f %8d %8d\n' "$g" "$animals" "$b" "$t" "$w" "$c" "$m" \
          "$(($(wc -l <"$dir/best.$b.$t") - 1))" "$(($(wc -l <"$dir/extra.$b.$t") - 1))"
      fi
      echo "$b $t $w $m" >>"$summary"
    done
    if [ -s "$dir/plink2.$t" ]; then
      kinpair=$(stat -c %s "$dir/plink2-out.kin0" | awk -v g="$g" '{print 1.25 * $1 / (g * (g - 1) / 2)}')
      # Wall-time ratio of each side-by-side pair, plink2 over the fast build.
      echo "pratio $t $(paste "$dir/plink2.$t" "$dir/fast.$t" | awk '{print $1 / $4}' | median)" >>"$summary"
    fi
    if [ "$doref" = 1 ]; then
      # Wall-time ratio of each side-by-side pair, reference over fast.
      pair=$(paste "$dir/ref.$t" "$dir/fast.$t" | awk '{print $1 / $4}' | median)
      same=no
      cmp -s "$dir/best.fast.$t" "$dir/best.ref.$t" && cmp -s "$dir/extra.fast.$t" "$dir/extra.ref.$t" && same=yes
      echo "ratio $t $pair $same" >>"$summary"
    fi
  done

  # Reading hap.found: the reader's own time against wc -l on the same file.
  : >"$dir/read" ; : >"$dir/wc" ; : >"$dir/input" ; : >"$dir/count"
  for ((i = 1; i <= runs + 2; i++)); do
    (cd "$work" && "$readbench" 2>"$dir/readbench.err" >/dev/null)
    awk '$1 == "hapread_s" {print $2}' "$dir/readbench.err" >>"$dir/read"
    awk '$1 == "input_s" {print $2}' "$dir/readbench.err" >>"$dir/input"
    awk '$1 == "hapcount_s" {print $2}' "$dir/readbench.err" >>"$dir/count"
    t0=$(date +%s%N); wc -l "$work/hap.found" >/dev/null; t1=$(date +%s%N)
    echo "$(( (t1 - t0) / 1000 ))" | awk '{print $1 / 1e6}' >>"$dir/wc"
  done
  tables=$(awk '$1 == "table_bytes" {print $2}' "$dir/readbench.err")
  hapb=$(awk '$1 == "hap_bytes" {print $2}' "$dir/readbench.err")
  echo "read $(median <"$dir/read") $(median <"$dir/wc") $(stat -c %s "$work/hap.found") $tables $hapb" >>"$summary"
  echo "input $(median <"$dir/input")" >>"$summary"
  echo "count $(median <"$dir/count")" >>"$summary"
  rm -f "$dir/plink2-out.kin0"
done

for n in "${notes[@]}"; do echo "note: $n"; done

echo
echo "Ratios (medians of side-by-side pairs; reports compared byte for byte):"
for g in $sizes; do
  s="$dir/summary-$g.txt"
  awk -v g="$g" -v cut="$kingcut" -v threads="$threads" '
    $1 == "ratio" { printf "  %6d genotyped, %s thread(s): reference / fast wall time %.2f, reports identical: %s\n", g, $2, $3, $4 }
    $1 == "fast" { w[$2] = $3; m[$2] = $4 }
    $1 == "ref" { rw[$2] = $3 }
    $1 == "plink2" { pw[$2] = $3 }
    $1 == "pratio" { pr[$2] = $3 }
    $1 == "tratio" { tr = $2; tcpu = $3; tpairs = $4 }
    $1 == "rtratio" { rtr = $2 }
    $1 == "kin" { kin[$2] = $3 }
    $1 == "input" { in_s = $2 }
    $1 == "count" { cnt = $2 }
    $1 == "read" { rd = $2; wc = $3; mb = $4 / 1048576; tb = $5 / 1048576; hb = $6 / 1048576 }
    END {
      if (tr != "") printf "  %6d genotyped: fast, 1 thread / 2 threads wall time %.2f (pairs %s; processor time 2 threads / 1 thread %.2f)\n", g, tr, tpairs, tcpu
      if (rtr != "") printf "  %6d genotyped: reference 1 thread / fast 2 threads wall time %.2f\n", g, rtr
      nt = split(threads, tl, " ")
      for (i = 1; i <= nt; i++) if ((t = tl[i]) in pr) printf "  %6d genotyped, %s thread(s): plink2 / tavrel wall time %.2f (plink2 %.3f s, fast %.3f s; %d pairs at kinship %s or more)\n", g, t, pr[t], pw[t], w[t], kin[t], cut
      printf "  %6d genotyped: reading hap.found (%.0f MiB) %.3f s, wc -l %.3f s, ratio %.2f\n", g, mb, rd, wc, rd / wc
      printf "  %6d genotyped: counting pass over hap.found %.3f s (%.2f of wc -l), part of the reading above\n", g, cnt, cnt / wc
      if (1 in w) printf "  %6d genotyped: input phase %.3f s, %.1f %% of the fast 1-thread run\n", g, in_s, 100 * in_s / w[1]
      for (i = 1; i <= nt; i++) if ((t = tl[i]) in m) printf "  %6d genotyped: tables %.1f MiB (haplotype numbers %.1f MiB), peak %.1f MiB with %s thread(s), ratio %.2f\n", g, tb, hb, m[t], t, m[t] / tb
    }' "$s"
done
