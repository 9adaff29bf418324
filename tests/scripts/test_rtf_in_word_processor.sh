#!/usr/bin/env bash
# Opens the exported conclusion (RTF) in LibreOffice Writer, as a user's word processor would,
# and checks the text, the measures table and the three pictures in what Writer makes of it.
# Skipped (77) where LibreOffice Writer or poppler's tools are not installed.
set -euo pipefail
build="$1"
for tool in soffice pdftotext pdfimages; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/export" "$work/writer"

TELVA_EXPORT_SAMPLES="$work/export" "$build/tests/gui_test_conclusion_export" >"$work/export.log" 2>&1 \
    || { cat "$work/export.log"; exit 1; }
rtf="$work/export/conclusion-rtf.rtf"
[ -s "$rtf" ] || { echo "no RTF written"; exit 1; }

HOME="$work" timeout 300 soffice --headless --norestore "-env:UserInstallation=file://$work/profile" \
    --convert-to pdf --outdir "$work/writer" "$rtf" >"$work/writer.log" 2>&1 || true
pdf="$work/writer/conclusion-rtf.pdf"
[ -s "$pdf" ] || { echo "Writer did not open the RTF"; cat "$work/writer.log"; exit 1; }

text="$(pdftotext -layout "$pdf" -)"
status=0
for expected in "Смирнова Ольга Петровна" "Показатели простой зрительно-моторной реакции" "Разность" "1,61" "2,88"; do
    grep -qF "$expected" <<<"$text" || { echo "missing in Writer's view: $expected"; status=1; }
done
pictures="$(pdfimages -list "$pdf" | tail -n +3 | awk '{print $4 "x" $5}' | sort | tr '\n' ' ')"
[ "$pictures" = "620x200 620x200 620x380 " ] || { echo "pictures in Writer's view: $pictures"; status=1; }
[ $status -eq 0 ] && echo "Writer shows the text, the measures and the three pictures"
exit $status
