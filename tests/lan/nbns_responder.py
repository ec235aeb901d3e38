#!/usr/bin/env python3
"""A NetBIOS name service on UDP 137 that answers node-status queries the
way MODE says, for answers that a real name server cannot be made to give.

    nbns_responder.py MODE [OTHER_NETNS]

Prints READY once listening, then for each datagram received
"QUERY <addr>:<port> <hex>" and, after answering, "SENT <octets>".
MODE:
  ok          well-formed answer, UNIT_ID 00-1A-2B-3C-4D-5E, three names
  wrong_id    the same with another transaction id
  aa_clear    the same with the AA flag clear
  port138     the right answer, sent from UDP port 138 of this host
  other_host  the right answer, sent from UDP 137 of the host whose network
              namespace is OTHER_NETNS (its address, not this one's)
  empty       an empty datagram from port 137
  silent      no answer
"""
import ctypes
import os
import socket
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures",
                                "netbios"))
import make_fixtures  # noqa: E402

CLONE_NEWNET = 0x40000000


def udp_socket(port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("0.0.0.0", port))
    return sock


def socket_in_netns(name, port):
    """A socket that lives in another network namespace (it stays there
    after this process returns to its own)."""
    libc = ctypes.CDLL(None, use_errno=True)
    own = os.open("/proc/self/ns/net", os.O_RDONLY)
    other = os.open(f"/run/netns/{name}", os.O_RDONLY)
    try:
        if libc.setns(other, CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns to " + name)
        sock = udp_socket(port)
        if libc.setns(own, CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns back")
        return sock
    finally:
        os.close(own)
        os.close(other)


def main():
    mode = sys.argv[1]
    listener = udp_socket(137)
    sender = listener
    if mode == "port138":
        sender = udp_socket(138)
    elif mode == "other_host":
        sender = socket_in_netns(sys.argv[2], 137)
    print("READY", flush=True)
    while True:
        query, (addr, port) = listener.recvfrom(65535)
        print(f"QUERY {addr}:{port} {query.hex()}", flush=True)
        if len(query) < 2 or mode == "silent":
            continue
        trn_id = int.from_bytes(query[:2], "big")
        if mode == "wrong_id":
            reply = make_fixtures.answer(trn_id=(trn_id + 1) & 0xFFFF)
        elif mode == "aa_clear":
            reply = make_fixtures.answer(trn_id=trn_id, flags=make_fixtures.FLAG_RESPONSE)
        elif mode == "empty":
            reply = b""
        else:
            reply = make_fixtures.answer(trn_id=trn_id)
        sender.sendto(reply, (addr, port))
        print(f"SENT {len(reply)}", flush=True)


if __name__ == "__main__":
    main()
