#!/bin/sh
# Configures the panel computer's wireless client.
# Usage: wpaMod.sh NETWORK_NAME COUNTRY_CODE  (the pass phrase on standard input)
# Installed as /bin/wpaMod.sh, run through "sudo -n" by the application.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 NETWORK_NAME COUNTRY_CODE < pass-phrase" >&2; exit 2; }
ssid=$1
country=$2
IFS= read -r pass || [ -n "${pass:-}" ] || { echo "no pass phrase on standard input" >&2; exit 2; }
case $country in
  [A-Z][A-Z]) ;;
  *) echo "bad country code" >&2; exit 2 ;;
esac
conf=/etc/wpa_supplicant/wpa_supplicant.conf
tmp=$(mktemp "$conf.XXXXXX")
trap 'rm -f "$tmp"' EXIT
# wpa_passphrase reads the pass phrase from standard input when it is not
# an argument, so it never shows in the process list; it writes the hash.
network=$(printf '%s\n' "$pass" | wpa_passphrase "$ssid" | grep -v '^[[:space:]]*#psk=')
{
  echo "ctrl_interface=DIR=/var/run/wpa_supplicant GROUP=netdev"
  echo "update_config=1"
  echo "country=$country"
  echo "$network"
} > "$tmp"
chmod 600 "$tmp"
mv "$tmp" "$conf"
trap - EXIT
wpa_cli -i wlan0 reconfigure >/dev/null
