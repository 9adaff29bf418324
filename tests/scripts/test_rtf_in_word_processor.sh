#!/usr/bin/env bash
# Opens the exported conclusion (RTF) in LibreOffice Writer, as a user's word processor would,
# converts it to PDF there and checks what Writer makes of it: the tester's name, the start of
# the conclusion, every word of every table cell (no number broken), the three pictures at their
# sizes, A4 pages with the footer from page 2 on.
# TELVA_KEEP_RENDERS=<folder> keeps the first page Writer laid out as writer-page-1.png.
# Skipped (77) where LibreOffice Writer or poppler's tools are not installed.
set -euo pipefail
build="$1"
for tool in soffice pdftotext pdfimages pdfinfo; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
here="$(cd "$(dirname "$0")" && pwd)"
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

status=0
bash "$here/check_rendered_pdf.sh" "$pdf" "$work/export/conclusion-expected.txt" "Writer" || status=1

pages="$(LC_ALL=C pdfinfo "$pdf" | LC_ALL=C awk '/^Pages:/ {print $2}')"
size="$(LC_ALL=C pdfinfo "$pdf" | LC_ALL=C awk '/^Page size:/ {print int($3 + 0.5) "x" int($5 + 0.5)}')"
[ "$size" = "595x842" ] || { echo "Writer's page is not A4: $size"; status=1; }
for page in $(seq 1 "$pages"); do
    footer="$(pdftotext -f "$page" -l "$page" "$pdf" - | grep -c "Страница $page из $pages" || true)"
    if [ "$page" -eq 1 ] && [ "$footer" -ne 0 ]; then echo "a footer on page 1"; status=1; fi
    if [ "$page" -gt 1 ] && [ "$footer" -eq 0 ]; then echo "no footer on page $page"; status=1; fi
done
if [ -n "${TELVA_KEEP_RENDERS:-}" ]; then
    pdftoppm -r 75 -png -f 1 -l 1 "$pdf" "$work/writer/page"
    cp "$work/writer/page-1.png" "$TELVA_KEEP_RENDERS/writer-page-1.png"
fi
[ $status -eq 0 ] && echo "Writer shows the name, the conclusion, every value, the pictures and the footer on $pages A4 pages"
exit $status
