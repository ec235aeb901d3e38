#!/usr/bin/env python3
"""Answers ICMP echo requests HOLD milliseconds after each arrives, for a
round trip of known length (run it where the kernel's own echo replies are
switched off: net.ipv4.icmp_echo_ignore_all=1).

    held_echo.py HOLD_MS

Prints READY once listening, then one line per reply:
HELD <milliseconds, a decimal, from the request's arrival as the kernel
stamped it to the moment the reply is handed to the kernel, taken just
before the send>: no round trip measured at the client can be shorter.
It runs at a real-time priority where it may: on a busy machine a process of
ordinary priority wakes up late, by several milliseconds, and the hold would
vary from request to request.
"""
import os
import socket
import struct
import sys
import time

from internet_checksum import checksum

SO_TIMESTAMPNS = getattr(socket, "SO_TIMESTAMPNS", 35)
ICMP_ECHO_REQUEST = 8
ICMP_ECHO_REPLY = 0
SPIN_NS = 300_000  # the last part of the wait is spun: a sleep wakes late



def main():
    hold_ns = int(float(sys.argv[1]) * 1e6)
    try:
        os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(10))
    except OSError:
        pass  # the hold's own measure still tells how long it was
    sock = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
    sock.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
    print("READY", flush=True)
    while True:
        packet, ancillary, _, (source, _) = sock.recvmsg(65535, 1024)
        arrived = None
        for level, kind, data in ancillary:
            if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS:
                seconds, nanoseconds = struct.unpack("qq", data[:16])
                arrived = seconds * 1_000_000_000 + nanoseconds
        header = (packet[0] & 0x0F) * 4
        icmp = packet[header:]
        if arrived is None or len(icmp) < 8 or icmp[0] != ICMP_ECHO_REQUEST:
            continue
        reply = bytes([ICMP_ECHO_REPLY, 0, 0, 0]) + icmp[4:]
        reply = reply[:2] + struct.pack("!H", checksum(reply)) + reply[4:]
        # The stamp is of the system clock (CLOCK_REALTIME).
        due = arrived + hold_ns
        remaining = due - time.time_ns()
        if remaining > SPIN_NS:
            time.sleep((remaining - SPIN_NS) / 1e9)
        while (now := time.time_ns()) < due:
            pass
        # Stamped before the send: a peer preempted in sendto() holds the
        # request longer than this, never shorter, so no round trip seen at
        # the client can be shorter than what it prints.
        sock.sendto(reply, (source, 0))
        print(f"HELD {(now - arrived) / 1e6:.6f}", flush=True)


if __name__ == "__main__":
    main()
