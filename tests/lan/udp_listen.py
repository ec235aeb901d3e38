#!/usr/bin/env python3
"""Prints every UDP datagram that reaches PORT: FROM <addr>:<port> <len> <hex>."""
import socket
import sys

port = int(sys.argv[1])
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
sock.bind(("0.0.0.0", port))
print("READY", flush=True)
while True:
    data, (addr, sport) = sock.recvfrom(65535)
    print(f"FROM {addr}:{sport} {len(data)} {data.hex()}", flush=True)
