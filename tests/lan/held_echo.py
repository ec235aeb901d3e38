#!/usr/bin/env python3
"""A host that answers each echo request from the client after holding it.

    held_echo.py MILLISECONDS

Runs in the target's network namespace, whose kernel must not answer echo
requests itself (net.ipv4.icmp_echo_ignore_all=1). Prints READY once
listening; for each echo request from the client it waits MILLISECONDS,
sends the echo reply and prints "HELD X" with the time in milliseconds
(a decimal) from the request's arrival to the reply's departure: no round
trip measured at the client can be shorter.
"""
import socket
import struct
import sys
import time

CLIENT = "198.18.0.1"
ECHO_REPLY, ECHO_REQUEST = 0, 8


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack(f">{len(data) // 2}H", data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def main():
    hold = float(sys.argv[1]) / 1000
    sock = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
    print("READY", flush=True)
    while True:
        packet, (source, _) = sock.recvfrom(65535)
        arrived = time.monotonic()
        header_length = (packet[0] & 0x0F) * 4
        if source != CLIENT or len(packet) < header_length + 8 or \
                packet[header_length] != ECHO_REQUEST:
            continue
        rest = packet[header_length + 4:]
        reply = struct.pack(">BBH", ECHO_REPLY, 0, 0) + rest
        reply = reply[:2] + struct.pack(">H", checksum(reply)) + reply[4:]
        time.sleep(max(0.0, arrived + hold - time.monotonic()))
        departed = time.monotonic()
        sock.sendto(reply, (CLIENT, 0))
        print(f"HELD {(departed - arrived) * 1000:.3f}", flush=True)


if __name__ == "__main__":
    main()
