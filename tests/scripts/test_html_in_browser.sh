#!/usr/bin/env bash
# Opens the exported conclusion (HTML with styles and plain HTML) in headless Chromium, as a
# user's browser would: every picture the page refers to is a file beside it; the page renders
# to a screenshot that is not empty; and printed to PDF by Chromium it holds the tester's name,
# the start of the conclusion, every word of every table cell and the three pictures at their
# sizes (so the browser did load them).
# TELVA_KEEP_RENDERS=<folder> keeps the screenshot of the page with styles as chromium-page.png.
# Skipped (77) where Chromium, poppler's tools or ImageMagick are not installed.
set -euo pipefail
build="$1"
for tool in chromium pdftotext pdfimages identify; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/export"

TELVA_EXPORT_SAMPLES="$work/export" "$build/tests/gui_test_conclusion_export" >"$work/export.log" 2>&1 \
    || { cat "$work/export.log"; exit 1; }

# A fresh profile each time, nothing fetched from the network, no sandbox (CI containers).
browser() {
    local profile
    profile="$(mktemp -d "$work/profile.XXXXXX")"
    HOME="$work" timeout 180 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$profile" "$@" >>"$work/chromium.log" 2>&1 || true
}

status=0
for page in "conclusion-html with styles.htm" "conclusion-plain html.htm"; do
    html="$work/export/$page"
    [ -s "$html" ] || { echo "no HTML written: $page"; status=1; continue; }
    sources="$(grep -o '<img[^>]* src="[^"]*"' "$html" | sed 's/.* src="\([^"]*\)"/\1/')"
    [ "$(wc -l <<<"$sources")" -eq 3 ] || { echo "$page: pictures referred to: $sources"; status=1; }
    while IFS= read -r source; do
        [ -s "$work/export/$source" ] || { echo "$page: picture $source is not beside the page"; status=1; }
    done <<<"$sources"

    url="file://$(sed 's/ /%20/g' <<<"$html")"
    shot="$work/${page%.htm}.png"
    browser --hide-scrollbars --window-size=900,2400 --screenshot="$shot" "$url"
    [ -s "$shot" ] || { echo "$page: Chromium made no screenshot"; cat "$work/chromium.log"; status=1; continue; }
    colours="$(identify -format '%k' "$shot")"
    [ "$colours" -ge 50 ] || { echo "$page: the screenshot is empty ($colours colours)"; status=1; }

    printed="$work/${page%.htm}.pdf"
    browser --no-pdf-header-footer --print-to-pdf="$printed" "$url"
    [ -s "$printed" ] || { echo "$page: Chromium printed no PDF"; status=1; continue; }
    bash "$here/check_rendered_pdf.sh" "$printed" "$work/export/conclusion-expected.txt" "Chromium ($page)" || status=1
done
if [ -n "${TELVA_KEEP_RENDERS:-}" ] && [ -s "$work/conclusion-html with styles.png" ]; then
    cp "$work/conclusion-html with styles.png" "$TELVA_KEEP_RENDERS/chromium-page.png"
fi
[ $status -eq 0 ] && echo "Chromium shows both HTML pages with their pictures, the name, the conclusion and every value"
exit $status
