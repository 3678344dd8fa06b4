#!/usr/bin/env bash
# Times moving a SQLite company to a PostgreSQL server (tavomi-check --copy-to, into a fresh
# database) against a floor measured in the same run: the same rows loaded by bare COPY into a
# fresh database with the same tables.
#
#   bench/tools/move-bench.sh /tmp/large.db "host=127.0.0.1;port=5432;user=tavomi" [RUNS]
#
# The file is copied once (the move reads it only, but the benchmark never touches the original);
# a first move makes the reference database, from which pg_dump takes the tables (pre-data), the
# keys and indexes (post-data) and the rows (COPY blocks). Then RUNS times (default 3), in turn:
#
#   move           drop and create the database, tavomi-check --copy-to into it (schema, rows,
#                  indexes, and the check of counts, checksums and the books)
#   floor          drop and create the database, the tables without keys or indexes, COPY the rows
#   floor-indexed  as floor, then the keys and indexes built once after the load (as a restore does)
#
# and prints each run's wall seconds and peak memory (/usr/bin/time), the medians, and the median
# of the ratios move/floor taken run by run (the runs alternate so that a drift of the machine's
# speed falls on both). The databases are named ${TAVOMI_BENCH_PREFIX:-tavomi_move_bench}_*; they
# and the work folder are removed at the end (KEEP=1 keeps them).
#
# One step alone, for an outside timer: move-bench.sh step move|floor|floor-indexed WORKDIR CONNECTION
# after a run with KEEP=1 left WORKDIR (printed at the start).
#
# Needs psql, pg_dump, python3 and GNU time; TAVOMI_BIN names the folder of tavomi-check
# (default build/bin).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=${TAVOMI_BIN:-$here/../../build/bin}
prefix=${TAVOMI_BENCH_PREFIX:-tavomi_move_bench}

# "host=..;port=..;user=.." (the program's form) to libpq's "host=.. port=.. user=..".
libpq() { echo "${1//;/ }"; }

fresh() { # fresh DATABASE CONNECTION
  psql "$(libpq "$2") dbname=postgres" -v ON_ERROR_STOP=1 -q -X -c "set client_min_messages = warning" \
    -c "drop database if exists \"$1\"" -c "create database \"$1\""
}

step() { # step KIND WORKDIR CONNECTION
  local kind=$1 work=$2 conn=$3
  case $kind in
    move)
      fresh "${prefix}_move" "$conn"
      "$bin/tavomi-check" --database "$work/source.db" --copy-to "$conn;dbname=${prefix}_move" >"$work/move.log" 2>&1 \
        || { cat "$work/move.log" >&2; exit 1; }
      ;;
    floor | floor-indexed)
      local db=${prefix}_floor
      fresh "$db" "$conn"
      local psql_db=(psql "$(libpq "$conn") dbname=$db" -v ON_ERROR_STOP=1 -q -X)
      "${psql_db[@]}" -f "$work/tables.sql" >/dev/null
      "${psql_db[@]}" -f "$work/rows.sql" >/dev/null
      if [ "$kind" = floor-indexed ]; then
        "${psql_db[@]}" -f "$work/indexes.sql" >/dev/null
      fi
      ;;
    *) echo "unknown step $kind" >&2; exit 2 ;;
  esac
}

if [ "${1:-}" = step ]; then
  step "$2" "$3" "$4"
  exit 0
fi

source=${1:?SQLite company file}
conn=${2:?PostgreSQL connection without dbname, e.g. host=127.0.0.1;port=5432;user=tavomi}
runs=${3:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/move-bench.XXXXXX")
cleanup() {
  if [ "${KEEP:-0}" != 1 ]; then
    for db in move floor ref; do
      psql "$(libpq "$conn") dbname=postgres" -q -c "drop database if exists \"${prefix}_$db\"" 2>/dev/null || true
    done
    rm -rf "$work"
  fi
}
trap cleanup EXIT
echo "work folder $work; load average $(cut -d' ' -f1-3 /proc/loadavg)"

cp "$source" "$work/source.db"
fresh "${prefix}_ref" "$conn"
"$bin/tavomi-check" --database "$work/source.db" --copy-to "$conn;dbname=${prefix}_ref" >"$work/ref.log" 2>&1 \
  || { cat "$work/ref.log" >&2; exit 1; }
ref="$(libpq "$conn") dbname=${prefix}_ref"
pg_dump -d "$ref" --section=pre-data --no-owner -f "$work/tables.sql"
pg_dump -d "$ref" --section=post-data --no-owner -f "$work/indexes.sql"
pg_dump -d "$ref" --data-only --no-owner -f "$work/rows.sql"
psql "$(libpq "$conn") dbname=postgres" -q -c "drop database \"${prefix}_ref\""
echo "reference: $(grep -c '^COPY ' "$work/rows.sql") tables, $(du -h "$work/rows.sql" | cut -f1) of rows as COPY text"

timed() { # timed KIND -> "seconds peak-kB"
  /usr/bin/time -f '%e %M' -o "$work/time" "$0" step "$1" "$work" "$conn"
  cat "$work/time"
}

: >"$work/results"
for ((i = 1; i <= runs; i++)); do
  for kind in move floor floor-indexed; do
    read -r seconds kb < <(timed "$kind")
    echo "$kind $i $seconds $kb" | tee -a "$work/results"
  done
done

python3 - "$work/results" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    kind, i, seconds, kb = line.split()
    runs.setdefault(kind, {})[int(i)] = (float(seconds), int(kb))
for kind, r in runs.items():
    s = [v[0] for v in r.values()]
    m = [v[1] / 1024 for v in r.values()]
    print(f"{kind:14} wall median {statistics.median(s):6.1f} s (min {min(s):.1f}, max {max(s):.1f}), "
          f"peak memory median {statistics.median(m):.0f} MB")
for floor in ("floor", "floor-indexed"):
    ratios = [runs["move"][i][0] / runs[floor][i][0] for i in runs["move"]]
    print(f"move/{floor:13} median {statistics.median(ratios):.2f} (min {min(ratios):.2f}, max {max(ratios):.2f})")
PY
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
