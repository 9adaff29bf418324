#!/usr/bin/env bash
# Loads db/reference_data.sql into a fresh Firebird file (character set WIN1251) with isql-fb
# and reads the templates and conclusion texts back. Skipped (77) without isql-fb.
set -euo pipefail

scripts=${TELVA_DB_SCRIPTS:-$(dirname "$0")/../../db}
command -v isql-fb >/dev/null || { echo "isql-fb not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FIREBIRD_LOCK="$work/lock"
mkdir -p "$FIREBIRD_LOCK"
db="$work/Telva_Data.FDB"

# The two tables as the reference database declares them.
cat > "$work/load.sql" <<SQL
SET NAMES UTF8;
CREATE DATABASE '$db' USER 'SYSDBA' PASSWORD 'masterkey' DEFAULT CHARACTER SET WIN1251;
CREATE TABLE HTMLTEMPLATES (TEMPLATE_ID VARCHAR(5) NOT NULL PRIMARY KEY, TEMPLATE BLOB SUB_TYPE TEXT NOT NULL);
CREATE TABLE CONCLUSIONTEXTS ("KEY" INTEGER, TEXT BLOB SUB_TYPE TEXT);
COMMIT;
SQL
cat "$scripts/reference_data.sql" >> "$work/load.sql"
printf '\nCOMMIT;\n' >> "$work/load.sql"
isql-fb -q -bail -i "$work/load.sql"

out=$(isql-fb -q -ch UTF8 "$db" -user SYSDBA -password masterkey <<'SQL'
SET LIST ON;
SELECT LIST(TEMPLATE_ID, ',') AS IDS FROM (SELECT TEMPLATE_ID FROM HTMLTEMPLATES ORDER BY TEMPLATE_ID);
SELECT LIST("KEY", ',') AS KEYS FROM (SELECT "KEY" FROM CONCLUSIONTEXTS ORDER BY "KEY");
SELECT COUNT(*) AS CYRILLIC FROM CONCLUSIONTEXTS WHERE "KEY" = 3 AND TEXT CONTAINING 'средняя';
SELECT COUNT(*) AS MEAS_ROWS FROM HTMLTEMPLATES WHERE TEMPLATE_ID = 'meas' AND TEMPLATE CONTAINING 'Разность (левая – правая)';
SQL
)
echo "$out"
fail=0
grep -Eq '^concl,d_con,distr,meas,react$' <<<"$out" || { echo "templates missing"; fail=1; }
grep -Eq '^1,2,3,4,5$' <<<"$out" || { echo "conclusion texts missing"; fail=1; }
grep -Eq '^CYRILLIC +1$' <<<"$out" || { echo "Cyrillic text did not survive"; fail=1; }
grep -Eq '^MEAS_ROWS +1$' <<<"$out" || { echo "measures template changed on the way"; fail=1; }
exit $fail
