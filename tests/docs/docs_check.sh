#!/usr/bin/env bash
# The documents render as written on a code-hosting site's viewer: every table row in the Markdown is a
# row of a rendered table (a stray blank line or a missing separator breaks rows out of their table), and
# every local link or image points at a file that exists.
# Usage: docs_check.sh <project root>
set -euo pipefail
root="$1"
failed=0
for doc in "$root/README.md" "$root"/docs/*.md "$root"/docs/*/README.md; do
  [ -f "$doc" ] || continue
  name="${doc#"$root"/}"
  html="$(pandoc -f gfm -t html "$doc")"
  # Rows written (header and body, not the |---| separator) against rows rendered.
  written=$(grep -cE '^\|' "$doc" || true)
  separators=$(grep -cE '^\|[-:| ]+\|$' "$doc" || true)
  rendered=$( (grep -o '<tr' <<<"$html" || true) | wc -l)
  if [ "$(( written - separators ))" -ne "$rendered" ]; then
    echo "$name: $(( written - separators )) table rows written, $rendered rendered in tables"
    failed=1
  fi
  # Local targets of links and images, relative to the document.
  while IFS= read -r target; do
    case "$target" in http*|mailto:*|\#*) continue ;; esac
    path="${target%%#*}"
    if [ ! -e "$(dirname "$doc")/$path" ]; then
      echo "$name: link to $target, which does not exist"
      failed=1
    fi
  done < <( (grep -oE '(href|src)="[^"]+"' <<<"$html" || true) | sed -E 's/^(href|src)="(.*)"$/\2/')
done
[ "$failed" -eq 0 ] && echo "documents render whole"
exit "$failed"
