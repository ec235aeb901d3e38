#!/usr/bin/env python3
"""Answers ARP requests for one address on eth0 in user space, as a slow or
forgetful host would (its kernel's own answers turned off beforehand):

  arp_responder.py ADDRESS DELAY_MS IGNORED [ANSWERED]

Each request for ADDRESS is answered DELAY_MS later, except the first IGNORED
requests, which go unanswered, and any after the first ANSWERED answers (no
limit when left out). Prints READY, then ASKED N for each request."""
import select
import socket
import sys
import time

ETH_P_ARP = 0x0806


def main():
    address = socket.inet_aton(sys.argv[1])
    delay = int(sys.argv[2]) / 1000.0
    ignored = int(sys.argv[3])
    answered = int(sys.argv[4]) if len(sys.argv) > 4 else None
    sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ARP))
    sock.bind(("eth0", ETH_P_ARP))
    own = sock.getsockname()[4][:6]
    pending = []  # (when, frame)
    asked = 0
    print("READY", flush=True)
    while True:
        wait = None
        if pending:
            wait = max(0.0, pending[0][0] - time.monotonic())
        readable, _, _ = select.select([sock], [], [], wait)
        now = time.monotonic()
        while pending and pending[0][0] <= now:
            sock.send(pending.pop(0)[1])
        if not readable:
            continue
        packet, source = sock.recvfrom(2048)
        if source[2] == socket.PACKET_OUTGOING or len(packet) < 42:
            continue
        if packet[20:22] != b"\x00\x01" or packet[38:42] != address:
            continue
        asked += 1
        print(f"ASKED {asked}", flush=True)
        if asked <= ignored:
            continue
        if answered is not None:
            if answered == 0:
                continue
            answered -= 1
        asker_mac, asker_ip = packet[22:28], packet[28:32]
        arp = bytes([0, 1, 8, 0, 6, 4, 0, 2]) + own + address + asker_mac + asker_ip
        pending.append((now + delay, asker_mac + own + ETH_P_ARP.to_bytes(2, "big") + arp))


if __name__ == "__main__":
    main()
