#!/bin/sh
# The guide's pages break where a reader expects: the task-file example stands whole on one
# page, and no page ends with a heading whose text begins on the next.
#   help_pdf_pages.sh hilfe.pdf hilfe.md
set -eu
pdf=$1
guide=$2
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
whole=0
page=1
while [ "$page" -le "$pages" ]; do
    text=$(pdftotext -f "$page" -l "$page" "$pdf" -)
    if printf '%s\n' "$text" | grep -qx 'Kind=Backup'; then
        if ! printf '%s\n' "$text" | grep -qx 'MultiTime=02:30'; then
            echo "Seite $page: das Beispiel der Auftragsdatei geht auf der nächsten Seite weiter"
            exit 1
        fi
        whole=$((whole + 1))
    fi
    # The last line of text above the page number.
    last=$(printf '%s\n' "$text" | grep -v '^[[:space:]]*[0-9]*[[:space:]]*$' | tail -n 1)
    if grep -qxF -e "## $last" -e "### $last" "$guide"; then
        echo "Seite $page endet mit der Überschrift \"$last\""
        exit 1
    fi
    page=$((page + 1))
done
[ "$whole" -eq 1 ] || { echo "Das Beispiel der Auftragsdatei fehlt"; exit 1; }
