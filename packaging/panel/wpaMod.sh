#!/bin/sh
# Configures the panel computer's wireless client.
# Usage: wpaMod.sh NETWORK_NAME_HEX COUNTRY_CODE  (the key on standard input)
# The network name comes as the hex digits of its bytes, so that a name in
# any encoding is written as it is. The key is a pass phrase of 8 to 63
# printable ASCII characters or a pre-shared key of 64 hex digits; anything
# else is refused and the working network stays as it is.
# Installed as /bin/wpaMod.sh, run through "sudo -n" by the application.
set -eu
refuse() { echo "$1" >&2; exit 2; }
[ $# -eq 2 ] || refuse "usage: $0 NETWORK_NAME_HEX COUNTRY_CODE < key"
ssid=$1
country=$2
IFS= read -r pass || [ -n "${pass:-}" ] || refuse "no key on standard input"
case $country in
  [A-Z][A-Z]) ;;
  *) refuse "bad country code" ;;
esac
case $ssid in
  '' | *[!0-9A-Fa-f]*) refuse "the network name must be given as hex digits" ;;
esac
if [ $((${#ssid} % 2)) -ne 0 ] || [ ${#ssid} -gt 64 ]; then refuse "the network name must be 1 to 32 bytes"; fi
ssid=$(printf '%s' "$ssid" | tr 'A-F' 'a-f')
if printf '%s' "$pass" | grep -Eq '^[0-9A-Fa-f]{64}$'; then
  psk=$(printf '%s' "$pass" | tr 'A-F' 'a-f')
elif printf '%s' "$pass" | LC_ALL=C grep -Eq '^[ -~]{8,63}$'; then
  # wpa_passphrase takes the name as its bytes; printf makes them from
  # octal escapes, and the x keeps a trailing line feed of the name.
  escapes=
  for byte in $(printf '%s' "$ssid" | sed 's/../& /g'); do
    [ "$byte" != 00 ] || refuse "the network name must not hold a zero byte"
    escapes="$escapes$(printf '\\%03o' "0x$byte")"
  done
  # shellcheck disable=SC2059 # the format holds nothing but octal escapes
  name=$(printf "$escapes"; printf x)
  name=${name%x}
  # wpa_passphrase reads the pass phrase from standard input when it is not
  # an argument, so it never shows in the process list.
  psk=$(printf '%s\n' "$pass" | wpa_passphrase "$name" |
    sed -n 's/^[[:space:]]*psk=\([0-9a-f]\{64\}\)$/\1/p')
  [ ${#psk} -eq 64 ] || { echo "wpa_passphrase gave no key" >&2; exit 1; }
else
  refuse "the key must be 8 to 63 printable ASCII characters or 64 hex digits"
fi
conf=/etc/wpa_supplicant/wpa_supplicant.conf
tmp=$(mktemp "$conf.XXXXXX")
trap 'rm -f "$tmp"' EXIT
{
  echo "ctrl_interface=DIR=/var/run/wpa_supplicant GROUP=netdev"
  echo "update_config=1"
  echo "country=$country"
  echo "network={"
  printf '\tssid=%s\n' "$ssid"
  printf '\tpsk=%s\n' "$psk"
  echo "}"
} > "$tmp"
chmod 600 "$tmp"
mv "$tmp" "$conf"
trap - EXIT
wpa_cli -i wlan0 reconfigure >/dev/null
