#!/usr/bin/env bash
# Copies the rows of a generated SQLite company into a PostgreSQL company made by the program with
# the same warehouses, so that the PostgreSQL figures are taken on the same data in minutes:
#
#   build/bin/tavomi-generate --pg "host=127.0.0.1;port=5432;user=tavomi;dbname=large" --scale 0.001 --warehouses 20
#   bench/tools/copy-to-postgres.sh /tmp/large.db "host=127.0.0.1 port=5432 user=tavomi dbname=large"
#
# Every table of the SQLite file that the PostgreSQL company has is emptied there and filled with
# the file's rows (columns matched by name; PostgreSQL folds unquoted names to lower case). The
# full-text search tables of SQLite have no counterpart and are left out. Needs sqlite3, psql and
# python3.
set -euo pipefail
db=$1
conninfo=$2
psql_run() { psql "$conninfo" -v ON_ERROR_STOP=1 -q "$@"; }

for table in $(sqlite3 "$db" "select name from sqlite_master where type='table' and name not like '商品检索%' and name<>'tavomi_schema'"); do
  source_columns=$(sqlite3 "$db" "select group_concat(name, ',') from pragma_table_info('$table')")
  target_columns=$(psql_run -Atc "select string_agg(column_name, ',' order by ordinal_position) from information_schema.columns where table_schema=current_schema() and table_name='$table'")
  if [ -z "$target_columns" ]; then
    echo "$table: not in the PostgreSQL company, left out"
    continue
  fi
  # "source list|target list" of the columns both have, each name quoted.
  lists=$(python3 - "$source_columns" "$target_columns" <<'PY'
import sys
source = sys.argv[1].split(',')
target = set(sys.argv[2].split(','))
pairs = [(c, c if c in target else c.lower()) for c in source]
pairs = [(s, t) for s, t in pairs if t in target]
print(','.join('"%s"' % s for s, _ in pairs) + '|' + ','.join('"%s"' % t for _, t in pairs))
PY
)
  psql_run -c "truncate \"$table\""
  sqlite3 -csv "$db" "select ${lists%%|*} from \"$table\"" | psql_run -c "\\copy \"$table\"(${lists##*|}) from stdin csv"
  echo "$table: $(sqlite3 "$db" "select count(*) from \"$table\"") rows"
done
psql_run -c "vacuum analyze"
