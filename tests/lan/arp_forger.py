#!/usr/bin/env python3
"""Sends forged ARP replies to the client on eth0, one of each kind every
millisecond, until killed:

  arp_forger.py CLIENT_IP CLIENT_MAC EARLY_IP EARLY_BEFORE SILENT_IP...

- EARLY_IP: a reply for it from this host's MAC to the client, stopped once
  the client asks for EARLY_BEFORE (an address asked a few ms earlier), so
  that every one of them arrives before the client's request for EARLY_IP.
- for each SILENT_IP in turn, one kind each: a gratuitous reply, a reply
  to the client's address at the broadcast MAC, a reply to another host
  (198.18.0.3) sent to the client's MAC, and a reply claiming the client's
  own address; the kinds repeat when there are more addresses.
Prints READY once the first round has left, and EARLY-STOPPED when it stops
the early replies."""
import select
import socket
import sys
import time

ETH_P_ARP = 0x0806
BROADCAST = b"\xff" * 6
OTHER_IP = "198.18.0.3"
OTHER_MAC = bytes.fromhex("02005e000003")


def ip(text):
    return socket.inet_aton(text)


def frame(destination, source, op, sha, spa, tha, tpa):
    arp = bytes([0, 1, 8, 0, 6, 4, 0, op]) + sha + ip(spa) + tha + ip(tpa)
    return destination + source + ETH_P_ARP.to_bytes(2, "big") + arp


def main():
    client_ip, client_mac = sys.argv[1], bytes.fromhex(sys.argv[2].replace(":", ""))
    early_ip, early_before = sys.argv[3], ip(sys.argv[4])
    silent = sys.argv[5:]
    sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ARP))
    sock.bind(("eth0", ETH_P_ARP))
    own = sock.getsockname()[4][:6]
    early = frame(client_mac, own, 2, own, early_ip, client_mac, client_ip)
    rest = []
    for n, address in enumerate(silent):
        kind = n % 4
        if kind == 0:  # gratuitous
            rest.append(frame(BROADCAST, own, 2, own, address, BROADCAST, address))
        elif kind == 1:  # to the client's address at the broadcast MAC
            rest.append(frame(BROADCAST, own, 2, own, address, BROADCAST, client_ip))
        elif kind == 2:  # to another host, delivered to the client's MAC
            rest.append(frame(client_mac, own, 2, own, address, OTHER_MAC, OTHER_IP))
        else:  # claiming the client's own address
            rest.append(frame(client_mac, own, 2, own, client_ip, client_mac, address))
    sending_early = True
    announced = False
    next_round = time.monotonic()
    while True:
        wait = max(0.0, next_round - time.monotonic())
        readable, _, _ = select.select([sock], [], [], wait)
        if readable:
            packet = sock.recv(2048)
            # The client's request for EARLY_BEFORE: op 1, target IP at 38.
            if (sending_early and len(packet) >= 42 and packet[20:22] == b"\x00\x01"
                    and packet[6:12] == client_mac and packet[38:42] == early_before):
                sending_early = False
                print("EARLY-STOPPED", flush=True)
            continue
        for packet in ([early] if sending_early else []) + rest:
            sock.send(packet)
        if not announced:
            announced = True
            print("READY", flush=True)
        next_round += 0.001


if __name__ == "__main__":
    main()
