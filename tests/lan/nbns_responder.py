#!/usr/bin/env python3
"""A NetBIOS name service on UDP 137 that answers node-status queries the
way MODE says, for answers that a real name server cannot be made to give.

    nbns_responder.py MODE [OTHER_NETNS | NAME]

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
  utf8        a node that calls itself MÜLLER in UTF-8 (4D C3 9C 4C 4C 45 52,
              blank-padded), with no MAC address (UNIT_ID zero), as nmbd
  cp850       the same name in code page 850 (4D 9A 4C 4C 45 52, blank-padded)
  nulpad      a node called NULPAD, padded with NULs instead of blanks
  name        a node whose name is the octets NAME (hexadecimal, at most 15),
              blank-padded, as utf8 answers
  address     a node that calls itself 198.18.0.11, another host's address
  soak        reads one line "CASE NAME [ARG]" from standard input before
              each query and answers that query the way NAME says (see
              SOAK_CASES); prints "DONE NAME" once everything is sent.
              The case "held" prints "HELD" on the query and waits for a
              line "RELEASE" before it sends the right answer.
"""
import os
import socket
import struct
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures",
                                "netbios"))
import make_fixtures  # noqa: E402
from netns import made_in_netns  # noqa: E402

# Written into the answers that must be refused: seeing it in the MAC field
# means a refused answer was taken.
POISON_UNIT_ID = bytes.fromhex("02bad0000001")
CLIENT = "198.18.0.1"
FORGED_SOURCE = "198.18.0.99"
# The 15 octets of the name each naming mode answers with.
NODE_NAMES = {
    "utf8": "MÜLLER".encode("utf-8"),
    "cp850": "MÜLLER".encode("cp850"),
    "nulpad": b"NULPAD".ljust(15, b"\0"),
    "address": b"198.18.0.11",
}


def udp_socket(port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("0.0.0.0", port))
    return sock


def socket_in_netns(name, port):
    """A socket that lives in another network namespace (it stays there
    after this process returns to its own)."""
    return made_in_netns(name, lambda: udp_socket(port))


def udp_from(source, source_port, destination, port, payload):
    """An IPv4 datagram with any source address, for a raw IPPROTO_RAW socket."""
    udp = struct.pack(">4H", source_port, port, 8 + len(payload), 0) + payload
    header = struct.pack(">BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), 0, 0, 64, socket.IPPROTO_UDP, 0,
                         socket.inet_aton(source), socket.inet_aton(destination))
    return header + udp


class Soak:
    """The answers of the soak, one case per query."""

    def __init__(self, listener, other_netns):
        self.listener = listener
        self.port138 = udp_socket(138)
        self.port40137 = udp_socket(40137)
        self.other = socket_in_netns(other_netns, 137)
        self.raw = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)

    def run(self):
        for line in sys.stdin:
            words = line.split()
            if len(words) < 2 or words[0] != "CASE":
                continue
            name, arg = words[1], (words[2] if len(words) > 2 else "")
            query, (addr, port) = self.listener.recvfrom(65535)
            trn_id = int.from_bytes(query[:2], "big") if len(query) >= 2 else 0
            for sender, reply in self.answers(name, arg, trn_id, addr, port):
                if sender is self.raw:
                    sender.sendto(reply, (addr, 0))
                else:
                    sender.sendto(reply, (addr, port))
            print(f"DONE {name}", flush=True)

    def answers(self, name, arg, trn_id, addr, port):
        """(socket, datagram) pairs, in the order they go out."""
        good = make_fixtures.answer(trn_id=trn_id)
        bad_id = (trn_id + 1) & 0xFFFF
        poisoned = make_fixtures.answer(trn_id=trn_id, unit_id=POISON_UNIT_ID)
        me = self.listener
        junk = [bytes([0xFF] * 11)] + [bytes([n & 0xFF] * (n % 200)) for n in range(1, 300)]
        simple = {
            "ok": [good],
            "truncate": [good[:int(arg or 0)]],
            "names255_short": [make_fixtures.answer(trn_id=trn_id, names=[], num_names=255)],
            "names255_full": [make_fixtures.answer(
                trn_id=trn_id, names=[(b"N%03d" % n, 0x00, False) for n in range(255)])],
            "names255_cut": [make_fixtures.answer(
                trn_id=trn_id, names=[(b"N%03d" % n, 0x00, False) for n in range(255)])[:2000]],
            "wrong_id": [make_fixtures.answer(trn_id=bad_id, unit_id=POISON_UNIT_ID)],
            "aa_clear": [make_fixtures.answer(trn_id=trn_id, flags=make_fixtures.FLAG_RESPONSE,
                                              unit_id=POISON_UNIT_ID)],
            "ancount2": [make_fixtures.answer(trn_id=trn_id, counts=(0, 2, 0, 0),
                                              unit_id=POISON_UNIT_ID)],
            "query_reflected": [make_fixtures.request(trn_id)],
            "rr_name_scope": [make_fixtures.answer(trn_id=trn_id, unit_id=POISON_UNIT_ID,
                                                   name=make_fixtures.rr_name(scope=b"LAN"))],
            "rr_type_0020": [make_fixtures.answer(trn_id=trn_id, rr_type=0x0020,
                                                  unit_id=POISON_UNIT_ID)],
            "rr_class_0003": [make_fixtures.answer(trn_id=trn_id, rr_class=0x0003,
                                                   unit_id=POISON_UNIT_ID)],
            "zero_unit_id": [make_fixtures.answer(trn_id=trn_id, unit_id=bytes(6))],
            "lenient_ok": [make_fixtures.answer(trn_id=trn_id, flags=0x8403, ttl=3600,
                                                rdlength=0xFFFF, trailer=b"\xde\xad" * 8)],
            "duplicated_ok": [good] * 4,
            "bad_then_ok": [make_fixtures.answer(trn_id=bad_id, unit_id=POISON_UNIT_ID)] + [good] * 3,
            "flood": junk,
            "flood_then_ok": junk + [good],
            "big_ok": [good + bytes(65507 - len(good))],
            "big_junk": [bytes([0xFF]) * 65507],
        }
        if name in simple:
            return [(me, reply) for reply in simple[name]]
        if name == "port138":
            return [(self.port138, poisoned)]
        if name == "port40137":
            return [(self.port40137, poisoned)] + [(me, good)]
        if name == "other_host":
            return [(self.other, poisoned)]
        if name == "other_host_then_ok":
            return [(self.other, poisoned), (me, good)]
        if name == "forged_source":
            return [(self.raw, udp_from(FORGED_SOURCE, 137, addr, port, poisoned))]
        if name == "held":
            print("HELD", flush=True)
            for line in sys.stdin:
                if line.strip() == "RELEASE":
                    break
            return [(me, good)]
        raise SystemExit(f"unknown soak case {name}")


def main():
    mode = sys.argv[1]
    listener = udp_socket(137)
    sender = listener
    if mode == "port138":
        sender = udp_socket(138)
    elif mode == "other_host":
        sender = socket_in_netns(sys.argv[2], 137)
    if mode == "soak":
        soak = Soak(listener, sys.argv[2])
        print("READY", flush=True)
        soak.run()
        return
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
        elif mode in NODE_NAMES or mode == "name":
            name = NODE_NAMES[mode] if mode in NODE_NAMES else bytes.fromhex(sys.argv[2])
            reply = make_fixtures.answer(trn_id=trn_id, unit_id=bytes(6),
                                         names=[(name, 0x00, False), (name, 0x20, False),
                                                (b"LRTEST", 0x00, True)])
        else:
            reply = make_fixtures.answer(trn_id=trn_id)
        sender.sendto(reply, (addr, port))
        print(f"SENT {len(reply)}", flush=True)


if __name__ == "__main__":
    main()
