#!/usr/bin/env python3
"""Prints every ARP packet seen on eth0, one line each:
ARP <Ethernet destination> <the ARP packet's 28 octets>, all in hex."""
import socket

ETH_P_ARP = 0x0806

sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ARP))
sock.bind(("eth0", ETH_P_ARP))
print("READY", flush=True)
while True:
    frame = sock.recv(65535)
    if len(frame) >= 14 + 28:
        print(f"ARP {frame[0:6].hex()} {frame[14:42].hex()}", flush=True)
