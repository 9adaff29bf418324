#!/usr/bin/env bash
# Runs a test under a locale: in_locale.sh <locale> <command> [args...]. Skipped (77) where the
# locale is not generated (scripts/install-deps.sh test generates ru_RU.UTF-8).
set -euo pipefail
wanted="$1"
shift
normalised="$(echo "$wanted" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')"
if ! locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$normalised"; then
    echo "the locale $wanted is not generated: skipped"
    exit 77
fi
export LANG="$wanted" LC_ALL="$wanted"
exec "$@"
