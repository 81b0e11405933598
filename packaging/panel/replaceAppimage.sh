#!/bin/sh
# Downloads a new application image and puts it in place of the old one.
# Usage: replaceAppimage.sh HTTPS_LINK USER  (the password on standard input)
# Installed as /bin/replaceAppimage.sh, run through "sudo -n" by the
# application, which only passes https links on its image host.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 HTTPS_LINK USER < password" >&2; exit 2; }
link=$1
user=$2
case $link in
  https://*) ;;
  *) echo "only https links are accepted" >&2; exit 2 ;;
esac
IFS= read -r pass || [ -n "${pass:-}" ] || { echo "no password on standard input" >&2; exit 2; }
target=/opt/korvex-tools/KorvexTools.AppImage
tmp=$(mktemp "$target.XXXXXX")
netrc=$(mktemp)
trap 'rm -f "$tmp" "$netrc"' EXIT
host=$(printf '%s' "$link" | sed -e 's|^https://||' -e 's|[/:].*||')
# The credentials go to curl in a private netrc file, never on its command line.
chmod 600 "$netrc"
printf 'machine %s login %s password %s\n' "$host" "$user" "$pass" > "$netrc"
curl --fail --silent --show-error --proto '=https' --tlsv1.2 --netrc-file "$netrc" -o "$tmp" -- "$link"
chmod 755 "$tmp"
mv "$tmp" "$target"
trap - EXIT
rm -f "$netrc"
