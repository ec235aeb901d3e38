#!/bin/bash
# Captures Samba nmbd's answer to a node-status query (transaction id 0x1234)
# inside the private test LAN and writes it to nmbd_node_status.bin, a seed
# for the NetBIOS fuzz targets. Run as root:
#   tests/lan/testlan -- tests/fuzz/capture_nmbd.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Only inside the test LAN's client namespace: never on a real network.
own=$(stat -L -c %i /proc/self/ns/net)
init=$(stat -L -c %i /proc/1/ns/net 2>/dev/null || true)
if [[ -z "${LANROUSE_NS_TARGET:-}" || "$own" == "$init" ]] ||
   ! ip -4 addr show | grep -q '198\.18\.0\.1/'; then
    echo "capture_nmbd.sh: run me through tests/lan/testlan" >&2
    exit 1
fi
dir=$(mktemp -d)
trap 'kill $nmbd 2>/dev/null || true; rm -rf "$dir"' EXIT
cat > "$dir/target.conf" <<CONF
[global]
netbios name = LRTARGET
workgroup = LRTEST
interfaces = 198.18.0.2/24
bind interfaces only = yes
server role = standalone server
server services =
local master = no
domain master = no
preferred master = no
wins support = no
dns proxy = no
load printers = no
printcap name = /dev/null
lock directory = $dir/lock
state directory = $dir/state
cache directory = $dir/cache
pid directory = $dir/pid
private dir = $dir/private
ncalrpc dir = $dir/ncalrpc
log file = $dir/log.%m
CONF
ip netns exec "$LANROUSE_NS_TARGET" nmbd --foreground --no-process-group \
    --configfile="$dir/target.conf" >"$dir/nmbd.out" 2>&1 &
nmbd=$!
python3 - "$here/nmbd_node_status.bin" <<'PY'
import socket, sys, time
request = (bytes.fromhex("1234 0010 0001 0000 0000 0000") + b"\x20" + b"CK" + b"A" * 30 +
           b"\x00" + bytes.fromhex("0021 0001"))
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind(("198.18.0.1", 0))
sock.settimeout(1.0)
for attempt in range(30):
    sock.sendto(request, ("198.18.0.2", 137))
    try:
        answer, sender = sock.recvfrom(65535)
    except socket.timeout:
        continue
    if sender == ("198.18.0.2", 137):
        open(sys.argv[1], "wb").write(answer)
        print(f"captured {len(answer)} octets from {sender[0]}:{sender[1]}")
        sys.exit(0)
sys.exit("no answer from nmbd")
PY
