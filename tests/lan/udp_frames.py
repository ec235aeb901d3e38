#!/usr/bin/env python3
"""Prints every IPv4 UDP frame to PORT seen on eth0 by a packet socket (so
before any firewall of the host), one line each:
FRAME <frame octets> FROM <source addr> TO <destination addr> <payload octets> <payload hex>
The frame's octets are its Ethernet header and all it carries (no checksum)."""
import socket
import struct
import sys

ETH_P_IP = 0x0800

port = int(sys.argv[1])
sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_IP))
sock.bind(("eth0", ETH_P_IP))
print("READY", flush=True)
while True:
    frame = sock.recv(65535)
    ip = frame[14:]
    if len(ip) < 20 or ip[9] != socket.IPPROTO_UDP:
        continue
    udp = ip[(ip[0] & 0x0F) * 4:]
    if len(udp) < 8 or struct.unpack("!H", udp[2:4])[0] != port:
        continue
    payload = udp[8:struct.unpack("!H", udp[4:6])[0]]
    print(f"FRAME {len(frame)} FROM {socket.inet_ntoa(ip[12:16])} TO {socket.inet_ntoa(ip[16:20])}"
          f" {len(payload)} {payload.hex()}", flush=True)
