#!/usr/bin/env python3
"""Asks a host's multicast DNS responder for the name of its address: one
reverse-name (PTR) query sent by unicast to ADDRESS's UDP 5353 from an
ordinary port, as a one-shot querier does.

    mdns_reverse_query.py ADDRESS [--wait SECONDS]

Prints the name in the answer (for example "studio.local") and exits 0;
exits 1 when no answer came. With --wait the query is sent again each
half second until an answer comes or SECONDS have passed (a responder
that has just started probes its name for a moment first).
"""
import argparse
import os
import socket
import struct
import sys
import time

MDNS_PORT = 5353
TYPE_PTR = 12
CLASS_IN = 1


def reverse_name(address):
    return ".".join(reversed(address.split("."))) + ".in-addr.arpa"


def encoded(name):
    return b"".join(bytes([len(label)]) + label.encode("ascii")
                    for label in name.split(".")) + b"\0"


def query(query_id, name):
    return struct.pack(">6H", query_id, 0, 1, 0, 0, 0) + encoded(name) + struct.pack(
        ">2H", TYPE_PTR, CLASS_IN)


def read_name(message, offset):
    """(name, offset after it), following compression pointers."""
    labels = []
    end = None
    for _ in range(128):
        length = message[offset]
        if length & 0xC0 == 0xC0:
            if end is None:
                end = offset + 2
            offset = ((length & 0x3F) << 8) | message[offset + 1]
            continue
        offset += 1
        if length == 0:
            return ".".join(labels), end if end is not None else offset
        labels.append(message[offset:offset + length].decode("utf-8", "replace"))
        offset += length
    raise ValueError("name pointers loop")


def answered_name(message, query_id):
    """The PTR answer's name, or None when message is no answer to the query."""
    query_id_got, flags, questions, answers = struct.unpack(">4H", message[:8])
    if query_id_got != query_id or not flags & 0x8000:
        return None
    offset = 12
    for _ in range(questions):
        offset = read_name(message, offset)[1] + 4
    for _ in range(answers):
        offset = read_name(message, offset)[1]
        rr_type, _, _, length = struct.unpack(">HHIH", message[offset:offset + 10])
        offset += 10
        if rr_type == TYPE_PTR:
            return read_name(message, offset)[0]
        offset += length
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("address")
    parser.add_argument("--wait", type=float, default=0.0)
    options = parser.parse_args()
    query_id = int.from_bytes(os.urandom(2), "big")
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("0.0.0.0", 0))
    sock.settimeout(0.5)
    deadline = time.monotonic() + options.wait
    while True:
        sock.sendto(query(query_id, reverse_name(options.address)), (options.address, MDNS_PORT))
        try:
            while True:
                message, (source, _) = sock.recvfrom(9000)
                name = answered_name(message, query_id) if source == options.address else None
                if name:
                    print(name)
                    return 0
        except (socket.timeout, ConnectionRefusedError):
            pass
        if time.monotonic() >= deadline:
            return 1
        time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main())
