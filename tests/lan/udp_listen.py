#!/usr/bin/env python3
"""Prints every UDP datagram that reaches PORT, one line each:
FROM <addr>:<port> TO <destination addr> <length> <hex>
The destination tells a broadcast from a unicast datagram. With --times each
line ends with " AT <seconds>", the arrival on a monotonic clock."""
import socket
import struct
import sys
import time

IP_PKTINFO = 8  # Linux

port = int(sys.argv[1])
times = "--times" in sys.argv[2:]
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
sock.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
sock.bind(("0.0.0.0", port))
print("READY", flush=True)
while True:
    data, ancillary, _flags, (addr, sport) = sock.recvmsg(65535, 256)
    destination = "?"
    for level, kind, value in ancillary:
        if level == socket.IPPROTO_IP and kind == IP_PKTINFO and len(value) >= 12:
            destination = socket.inet_ntoa(value[8:12])
    arrival = f" AT {time.monotonic():.6f}" if times else ""
    print(f"FROM {addr}:{sport} TO {destination} {len(data)} {data.hex()}{arrival}", flush=True)
