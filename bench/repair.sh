#!/usr/bin/env bash
# tavrel-repair against the recorded pedigree and against plink2 KING-based calls on
# simulated populations: per population the times of tavrel, tavrel-repair and
# plink2 (KING table and the calls made from it), and tavrel-eval --pedigree on the
# recorded, the suggested and the KING-called pedigrees. Then the harder population
# (--noise 0.01 --imputed 0.15), the rerun population (--priors), and the 80,000
# genotyped timing of tavrel-repair (all passes) against one tavrel run.
#
# KING calls: a pair with kinship >= 0.177 (first degree) and an IBS0 share below
# 0.003 (no opposite homozygotes: parent and offspring) is a parent-offspring pair;
# the parent is the older of the two (birth dates of pedigree.file; no call for equal
# or missing dates), its role the sex of pedigree.file. Per animal and role: the
# recorded parent is kept when it is such a partner or has no haplotypes, dropped
# otherwise; the one partner of that role is put in where the recorded one was
# dropped or missing (two or more: none is).
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: bench/repair.sh [--build DIR] [--dir DIR] [--seeds "1 2 ..."] [--threads N]
                       [--no-plink] [--no-extra] [--no-80k] [--pop80k DIR]
  --build DIR    build directory with tavrel and tools/ (default build)
  --dir DIR      scratch directory for the populations (default /tmp/tavrel-repair-bench)
  --seeds LIST   seeds of the 20,000-record populations (default "1 2 3 4 5 6 7 8")
  --threads N    threads of every program (default 2)
  --no-plink     without plink2
  --no-extra     without the harder and the rerun populations
  --no-80k       without the 80,000-genotyped timing
  --pop80k DIR   a population with 80,000 genotyped animals (its work/ beside
                 pedigrees.txt); default /work/pops/p80k when present, else one is
                 simulated (--animals 400000)
USAGE
}

build=build dir=/tmp/tavrel-repair-bench seeds="1 2 3 4 5 6 7 8" threads=2 plink=1 extra=1 big=1 pop80k=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --seeds) seeds=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --no-plink) plink=0; shift ;;
    --no-extra) extra=0; shift ;;
    --no-80k) big=0; shift ;;
    --pop80k) pop80k=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done
build=$(cd "$build" && pwd)
tavrel=$build/tavrel sim=$build/tools/tavrel-sim repair=$build/tools/tavrel-repair eval=$build/tools/tavrel-eval
for b in "$tavrel" "$sim" "$repair" "$eval"; do [[ -x $b ]] || { echo "missing $b: build first" >&2; exit 1; }; done
if [[ $plink == 1 ]] && ! command -v plink2 > /dev/null; then
  echo "note: plink2 not on PATH (apt-get install plink2); going on without it"
  plink=0
fi
mkdir -p "$dir"
summary=$dir/summary.txt
: > "$summary"

# Wall seconds of a command run in a directory; its output goes to the given file.
# Its CPU seconds (user + system, the children's included) are left in $dir/last.cpu:
# on a machine shared with other work they vary less than the wall time.
timed() {
  local where=$1 out=$2; shift 2
  local t0 t1
  t0=$(date +%s.%N)
  (cd "$where" && /usr/bin/time -f "%U %S" -o "$dir/last.times" "$@") > "$out" 2>&1
  t1=$(date +%s.%N)
  awk '{printf "%.2f\n", $1 + $2}' "$dir/last.times" > "$dir/last.cpu"
  echo "$t1 - $t0" | bc
}

king_calls() {  # POPDIR: writes POPDIR/king.pedigree from POPDIR/king.kin0
  python3 - "$1" <<'PY'
import sys
pop = sys.argv[1]
rows, rec = [], {}
for line in open(pop + "/work/pedigree.file"):
    f = line.split()
    if len(f) < 6: continue
    rows.append(f)
    rec[f[1]] = f
geno = set()
with open(pop + "/work/hap.found") as h:
    for i, line in enumerate(h):
        if i >= 3:
            geno.add(line.split(None, 1)[0])
partners = {}
cols = None
for line in open(pop + "/king.kin0"):
    f = line.split()
    if cols is None:  # the header names the columns (FID columns only when families are given)
        cols = {c.lstrip("#"): i for i, c in enumerate(f)}
        continue
    a, b = f[cols["IID1"]], f[cols["IID2"]]
    ibs0, kin = float(f[cols["IBS0"]]), float(f[cols["KINSHIP"]])
    if kin < 0.177 or ibs0 >= 0.003 or a not in rec or b not in rec: continue
    da, db = rec[a][4], rec[b][4]
    if da == db or da.startswith("0000") or db.startswith("0000"): continue
    child, parent = (a, b) if da > db else (b, a)
    partners.setdefault(child, []).append(parent)
out = open(pop + "/king.pedigree", "w")
for f in rows:
    num = f[1]
    par = [f[2], f[3]]
    if num in geno:
        ps = partners.get(num, [])
        for role in (0, 1):
            fem = role == 1
            mine = [p for p in ps if (rec[p][0] == "F") == fem]
            r = par[role]
            if r in geno and r not in mine:
                r = "0"  # a recorded parent with haplotypes that is no partner
            if (r == "0" or r not in geno) and len(mine) == 1:
                r = mine[0]
            par[role] = r
    out.write(" ".join([f[0], num, par[0], par[1]] + f[4:]) + "\n")
PY
}

# One population: simulate (kept for reruns), run everything, score.
run_pop() {  # NAME SIMARGS...
  local name=$1; shift
  local pop=$dir/$name
  if [[ ! -s $pop/work/hap.found ]]; then
    local extra_args=()
    [[ $plink == 1 ]] && extra_args=(--plink "$pop/plink")
    "$sim" --out "$pop/work" --quiet "${extra_args[@]}" "$@"
  fi
  local t_tav t_rep t_king="-" t_calls="-"
  local c_tav c_rep c_king="-"
  t_tav=$(timed "$pop/work" "$pop/tavrel.out" "$tavrel" "$threads"); c_tav=$(cat "$dir/last.cpu")
  t_rep=$(timed "$pop/work" "$pop/repair.out" "$repair" --threads "$threads" .); c_rep=$(cat "$dir/last.cpu")
  local peds=(--pedigree "$pop/work/pedigree.suggested")
  if [[ $plink == 1 && -s $pop/plink.ped ]]; then
    t_king=$(timed "$pop" "$pop/king.out" plink2 --cow --pedmap plink --make-king-table --king-table-filter 0.177 \
      --threads "$threads" --out king)
    c_king=$(cat "$dir/last.cpu")
    local t0 t1
    t0=$(date +%s.%N); king_calls "$pop"; t1=$(date +%s.%N)
    t_calls=$(echo "$t1 - $t0" | bc)
    peds+=(--pedigree "$pop/king.pedigree")
  fi
  "$eval" "${peds[@]}" --truth "$pop/truth.txt" "$pop/work" > "$pop/eval.txt"
  {
    echo "== $name ($*)"
    echo "time (s): tavrel $t_tav, tavrel-repair $t_rep (all passes), plink2 KING table $t_king + calls $t_calls"
    echo "CPU (s):  tavrel $c_tav, tavrel-repair $c_rep, plink2 KING table $c_king"
    grep "strict test\|sires of dams" "$pop/repair.out" || true
    sed -n '/^kind/,/^$/p' "$pop/eval.txt"
  } | tee -a "$summary"
}

for s in $seeds; do run_pop "seed$s" --animals 20000 --seed "$s"; done
if [[ $extra == 1 ]]; then
  run_pop harder --animals 20000 --seed 1 --noise 0.01 --imputed 0.15
  run_pop rerun --animals 20000 --seed 1 --priors
fi

# Totals over the seeds: right, wrong, missed per row and pedigree.
python3 - "$dir" $seeds <<'PY' | tee -a "$summary"
import sys, re, collections
d, seeds = sys.argv[1], sys.argv[2:]
tot = collections.OrderedDict()
for s in seeds:
    kind = None
    for line in open(f"{d}/seed{s}/eval.txt"):
        m = re.match(r"^(.{40}) +(\d+) +(\d+) +(\d+) +(\d+) ", line)
        if not m: continue
        if m.group(1).strip(): kind = m.group(1).strip()
        key = (kind, int(m.group(2)))
        t = tot.setdefault(key, [0, 0, 0])
        for i in range(3): t[i] += int(m.group(3 + i))
print(f"== totals over seeds {' '.join(seeds)} (1 recorded, 2 tavrel-repair, 3 plink2 KING calls)")
print(f"{'kind':40} {'ped':>3} {'right':>7} {'wrong':>7} {'missed':>7} {'prec %':>7} {'recall %':>8}")
for (kind, p), (r, w, m) in tot.items():
    pr = f"{100*r/(r+w):.2f}" if r + w else "-"
    rc = f"{100*r/(r+m):.2f}" if r + m else "-"
    print(f"{kind:40} {p:>3} {r:>7} {w:>7} {m:>7} {pr:>7} {rc:>8}")
PY

if [[ $big == 1 ]]; then
  if [[ -z $pop80k && -s /work/pops/p80k/work/hap.found ]]; then pop80k=/work/pops/p80k; fi
  if [[ -z $pop80k ]]; then
    pop80k=$dir/p80k
    [[ -s $pop80k/work/hap.found ]] || "$sim" --out "$pop80k/work" --animals 400000 --seed 3 --quiet
  fi
  # Run in a directory of links, so the population's own directory stays as it is.
  big=$dir/big80k
  mkdir -p "$big/work"
  ln -sf "$pop80k/pedigrees.txt" "$big/pedigrees.txt"
  for f in "$pop80k"/work/{pedigree.file,hap.list,hap.Xseg,hap.found,hap.filled,clone.keys}; do ln -sf "$f" "$big/work/"; done
  t_tav=$(timed "$big/work" "$big/tavrel.out" "$tavrel" "$threads"); c_tav=$(cat "$dir/last.cpu")
  t_rep=$(timed "$big/work" "$big/repair.out" "$repair" --threads "$threads" .); c_rep=$(cat "$dir/last.cpu")
  {
    echo "== 80,000 genotyped ($pop80k), $threads threads"
    echo "time (s): tavrel $t_tav, tavrel-repair $t_rep (all passes), ratio $(echo "scale=2; $t_rep / $t_tav" | bc)"
    echo "CPU (s):  tavrel $c_tav, tavrel-repair $c_rep, ratio $(echo "scale=2; $c_rep / $c_tav" | bc)"
    grep "^time\|grandsire passes" "$big/repair.out"
  } | tee -a "$summary"
fi
echo "summary: $summary"
