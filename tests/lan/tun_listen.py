#!/usr/bin/env python3
"""Holds the tunnel device NAME open, as a VPN client does, and prints one
line for each IPv4 UDP datagram the system routes into it:
UDP <source>:<port> TO <destination>:<port> <length>"""
import fcntl
import os
import struct
import sys

TUNSETIFF = 0x400454CA
IFF_TUN = 0x0001
IFF_NO_PI = 0x1000

name = sys.argv[1]
tun = os.open("/dev/net/tun", os.O_RDWR)
fcntl.ioctl(tun, TUNSETIFF, struct.pack("16sH", name.encode(), IFF_TUN | IFF_NO_PI))
print("READY", flush=True)
while True:
    packet = os.read(tun, 65535)
    if len(packet) < 28 or packet[0] >> 4 != 4 or packet[9] != 17:
        continue
    header = (packet[0] & 0x0F) * 4
    if len(packet) < header + 8:
        continue
    source = ".".join(str(b) for b in packet[12:16])
    destination = ".".join(str(b) for b in packet[16:20])
    sport, dport, length = struct.unpack("!HHH", packet[header:header + 6])
    print(f"UDP {source}:{sport} TO {destination}:{dport} {length - 8}", flush=True)
