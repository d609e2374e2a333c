#!/usr/bin/env bash
# History search over 200,000 generated Chrome-schema URLs in three profiles: Sorvane's history
# source (through the core host) against the sqlite3 command running the same statement with the
# same bound patterns on the same files, in the same run. Target: within 1.2 times.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SORVANE_BUILD:-$PWD/build}
out=${SORVANE_BENCH_OUT:-$PWD/bench/out}/history
home=$out/home
config=$home/.config
profiles=("Default" "Profile 1" "Profile 2")
per_profile=(66667 66667 66666)

generate_profile() {  # database, first id, count
  local db=$1 first=$2 count=$3
  mkdir -p "$(dirname "$db")"
  rm -f "$db"
  sqlite3 "$db" <<SQL
CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT,url LONGVARCHAR,title LONGVARCHAR,visit_count INTEGER DEFAULT 0 NOT NULL,typed_count INTEGER DEFAULT 0 NOT NULL,last_visit_time INTEGER NOT NULL,hidden INTEGER DEFAULT 0 NOT NULL);
CREATE INDEX urls_url_index ON urls (url);
CREATE TABLE words(n INTEGER PRIMARY KEY, w TEXT);
INSERT INTO words(w) VALUES ('News'),('Docs'),('Weather'),('Recipes'),('Travel'),('Football'),
  ('Music'),('Garden'),('Python'),('Linux'),('Market'),('Science'),('Cinema'),('Books'),
  ('Health'),('Bikes'),('Maps'),('Photos'),('Jobs'),('Fjord');
WITH RECURSIVE ids(i) AS (SELECT $first UNION ALL SELECT i + 1 FROM ids WHERE i < $first + $count - 1)
INSERT INTO urls(url, title, visit_count, last_visit_time)
SELECT 'https://site' || (i % 4999) || '.example/' || lower((SELECT w FROM words WHERE n = 1 + (i * 7) % 20)) || '/page/' || i,
       (SELECT w FROM words WHERE n = 1 + (i * 13) % 20) || ' and ' || (SELECT w FROM words WHERE n = 1 + (i * 17) % 19) || ' - page ' || i,
       1 + i % 9,
       13300000000000000 + i * 1000003
FROM ids;
DROP TABLE words;
VACUUM;
SQL
}

stamp=$out/generated-v1
if [[ ! -f $stamp ]]; then
  rm -rf "$out"
  first=1
  for i in 0 1 2; do
    generate_profile "$config/google-chrome/${profiles[$i]}/History" "$first" "${per_profile[$i]}"
    first=$((first + per_profile[i]))
  done
  touch "$stamp"
fi

statement="SELECT url, coalesce(title,''), last_visit_time FROM urls WHERE last_visit_time IS NOT NULL AND (lower(coalesce(title,'')) LIKE ?1 ESCAPE '\\' OR lower(url) LIKE ?1 ESCAPE '\\') AND (lower(coalesce(title,'')) LIKE ?2 ESCAPE '\\' OR lower(url) LIKE ?2 ESCAPE '\\') ORDER BY last_visit_time DESC LIMIT 200"

# The peer: one sqlite3 run per profile, read-only and immutable, the same two bound patterns.
peer=$out/sqlite3-peer.sh
{
  echo '#!/bin/sh'
  for profile in "${profiles[@]}"; do
    uri="file://$config/google-chrome/${profile// /%20}/History?mode=ro&immutable=1"
    printf "sqlite3 '%s' -cmd \".param set ?1 '%%news%%'\" -cmd \".param set ?2 '%%docs%%'\" \"%s\" >/dev/null\n" \
      "$uri" "$statement"
  done
} > "$peer"
chmod +x "$peer"

request='{"id":1,"cmd":"locate","args":{"query":"News Docs","sources":["history"]}}'
echo "$request" > "$out/request.json"
sorvane="env HOME=$home XDG_CONFIG_HOME=$config PATH=/nonexistent LOCATE_PATH= $build/sorvane-core < $out/request.json > /dev/null"

# Both must find the same pages before their speed means anything.
ours=$(env HOME="$home" XDG_CONFIG_HOME="$config" PATH=/nonexistent LOCATE_PATH= "$build/sorvane-core" < "$out/request.json" |
  python3 -c 'import json,sys; a=json.load(sys.stdin)["ok"]; assert not a["errors"], a["errors"]; print(len(a["hits"]))')
theirs=$(sed 's#>/dev/null##' "$peer" | sh | wc -l)
echo "hits: sorvane $ours (cut to 200 over all profiles), sqlite3 $theirs rows (200 per profile)"

hyperfine --style basic --warmup 3 --runs 30 --export-json "$out/hyperfine.json" \
  -n sorvane "$sorvane" -n sqlite3 "$peer" >/dev/null
python3 - "$out/hyperfine.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours, peer = results["sorvane"], results["sqlite3"]
ratio = ours["median"] / peer["median"]
print(f"history search, 200,000 URLs in 3 profiles: sorvane median {ours['median']*1000:.1f} ms, "
      f"sqlite3 median {peer['median']*1000:.1f} ms, ratio {ratio:.2f} (target <= 1.20)")
PY
