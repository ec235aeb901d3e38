#!/usr/bin/env python3
"""Captures wake-up frames arriving on INTERFACE, whatever carries them: a UDP
datagram to port 7 or 9, or a raw Ethernet frame of ethertype 0x0842. Prints
READY once listening, then one line per frame:
WOL <carrier> <destination> <frame octets> <payload octets> <sync> <copies> <MAC>
carrier: udp or ether; destination: address:port for UDP, the Ethernet
destination otherwise; sync: the six 0xFF octets at the start of the payload
(yes/no); copies: how many times the MAC follows in a row."""
import socket
import struct
import sys

ETH_P_ALL = 0x0003
ETH_P_IP = 0x0800
ETH_P_WOL = 0x0842
PACKET_OUTGOING = 4


def mac_text(octets):
    return ":".join(f"{b:02x}" for b in octets)


def describe(payload):
    sync = payload[:6] == b"\xff" * 6
    mac = payload[6:12]
    copies = 0
    cursor = 6
    while len(mac) == 6 and payload[cursor:cursor + 6] == mac:
        copies += 1
        cursor += 6
    return ("yes" if sync else "no"), copies, (mac_text(mac) if len(mac) == 6 else "-")


def udp_payload(frame):
    """(destination, payload) of an IPv4/UDP frame to port 7 or 9, else None."""
    ip = frame[14:]
    if len(ip) < 20 or ip[0] >> 4 != 4 or ip[9] != socket.IPPROTO_UDP:
        return None
    header = (ip[0] & 0x0F) * 4
    total = struct.unpack("!H", ip[2:4])[0]
    udp = ip[header:total]
    if len(udp) < 8:
        return None
    port, length = struct.unpack("!H", udp[2:4])[0], struct.unpack("!H", udp[4:6])[0]
    if port not in (7, 9) or length < 8:
        return None
    return f"{socket.inet_ntoa(ip[16:20])}:{port}", udp[8:length]


def main():
    interface = sys.argv[1] if len(sys.argv) > 1 else "eth0"
    sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    sock.bind((interface, 0))
    print("READY", flush=True)
    while True:
        frame, address = sock.recvfrom(65535)
        if address[2] == PACKET_OUTGOING or len(frame) < 14:
            continue
        ethertype = struct.unpack("!H", frame[12:14])[0]
        if ethertype == ETH_P_WOL:
            carrier, destination, payload = "ether", mac_text(frame[0:6]), frame[14:]
        elif ethertype == ETH_P_IP:
            found = udp_payload(frame)
            if found is None:
                continue
            carrier, (destination, payload) = "udp", found
        else:
            continue
        sync, copies, mac = describe(payload)
        print(f"WOL {carrier} {destination} {len(frame)} {len(payload)} {sync} {copies} {mac}",
              flush=True)


main()
