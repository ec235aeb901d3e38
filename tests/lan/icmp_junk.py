#!/usr/bin/env python3
"""A host that answers ICMP echo requests with junk, for the ping soak.

    icmp_junk.py OTHER_NETNS

Runs in the target's network namespace, whose kernel must not answer echo
requests itself (net.ipv4.icmp_echo_ignore_all=1). Prints READY once
listening. Before each echo request from the client it reads one line
"CASE NAME" from standard input; on the request it sends a burst of junk
(echo replies with other identifiers, sequence numbers or data or a
bad checksum, errors quoting other echoes, other ICMP types, short messages,
some from the host whose namespace is OTHER_NETNS), then what NAME says:
  junk_only    nothing more
  junk_reply   the right echo reply
  junk_error   a host-unreachable error quoting the request
  reply_twice  the right echo reply twice, then the junk again
  error_for_other_destination
               an error quoting an echo with the request's identifier and
               sequence number that went to another address, then the
               right echo reply
Prints "DONE NAME" once everything is sent.

The junk carries time to live 17 and 13 data octets, and the errors come
from other addresses or quote other echoes, so a status line built from it
can be told from the right one (time to live 64, the request's data).
"""
import socket
import struct
import sys

from internet_checksum import checksum
from netns import made_in_netns

CLIENT = "198.18.0.1"
ECHO_REPLY, UNREACHABLE, ECHO_REQUEST, TIME_EXCEEDED, TIMESTAMP_REPLY = 0, 3, 8, 11, 14
JUNK_TTL = 17
JUNK_DATA = b"not your echo"



def icmp(kind, code, rest, payload, good_checksum=True):
    """An ICMP message; rest is the 4 octets after the checksum."""
    message = struct.pack(">BBH", kind, code, 0) + rest + payload
    value = checksum(message)
    if not good_checksum:
        value ^= 0x5A5A
    return message[:2] + struct.pack(">H", value) + message[4:]


def echo(kind, ident, sequence, data, good_checksum=True):
    return icmp(kind, 0, struct.pack(">HH", ident, sequence), data, good_checksum)


def quoted_echo(ip_header, ident, sequence, destination=None):
    """An error's quote: an IP header and the first 8 octets of an echo request."""
    header = bytearray(ip_header)
    if destination is not None:
        header[16:20] = socket.inet_aton(destination)
    return bytes(header) + struct.pack(">BBHHH", ECHO_REQUEST, 0, 0, ident, sequence)


def error(kind, code, quote):
    return icmp(kind, code, b"\0\0\0\0", quote)


def raw_socket(ttl=None):
    sock = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
    if ttl is not None:
        sock.setsockopt(socket.IPPROTO_IP, socket.IP_TTL, ttl)
    return sock


def raw_socket_in_netns(name, ttl):
    """A raw socket that lives in another network namespace."""
    return made_in_netns(name, lambda: raw_socket(ttl))


def junk(ident, sequence, ip_header, data):
    """(from_other_host, message) pairs that must not end the ping. An error
    quoting the request's identifier and a later sequence number is left
    out: nothing tells it from an error about the next request."""
    other_id = ident ^ 0x5555
    return [
        (False, echo(ECHO_REPLY, ident, sequence, JUNK_DATA)),
        (False, echo(ECHO_REPLY, ident, sequence, data[:-1])),
        (False, echo(ECHO_REPLY, other_id, sequence, JUNK_DATA)),
        (False, echo(ECHO_REPLY, ident, (sequence + 1) & 0xFFFF, JUNK_DATA)),
        (False, echo(ECHO_REPLY, ident, (sequence - 1) & 0xFFFF, JUNK_DATA)),
        (False, echo(ECHO_REPLY, ident, sequence, JUNK_DATA, good_checksum=False)),
        (False, echo(ECHO_REQUEST, ident, sequence, JUNK_DATA)),
        (False, echo(TIMESTAMP_REPLY, ident, sequence, bytes(12))),
        (False, struct.pack(">BBH", ECHO_REPLY, 0, 0xFFFF)),
        (False, error(UNREACHABLE, 1, quoted_echo(ip_header, other_id, sequence))),
        (False, error(UNREACHABLE, 1, quoted_echo(ip_header, ident, (sequence - 1) & 0xFFFF))),
        (False, error(TIME_EXCEEDED, 0, quoted_echo(ip_header, other_id, sequence))),
        (False, error(UNREACHABLE, 3, ip_header)),
        (True, echo(ECHO_REPLY, other_id, sequence, JUNK_DATA)),
        (True, echo(ECHO_REPLY, ident, (sequence + 7) & 0xFFFF, JUNK_DATA)),
        (True, error(UNREACHABLE, 1, quoted_echo(ip_header, other_id, sequence))),
    ]


def main():
    junk_here = raw_socket(JUNK_TTL)
    junk_other = raw_socket_in_netns(sys.argv[1], JUNK_TTL)
    answer = raw_socket()
    listener = raw_socket()
    print("READY", flush=True)
    for line in sys.stdin:
        words = line.split()
        if len(words) != 2 or words[0] != "CASE":
            continue
        name = words[1]
        while True:
            packet, (source, _) = listener.recvfrom(65535)
            header_length = (packet[0] & 0x0F) * 4
            if source == CLIENT and len(packet) >= header_length + 8 and \
                    packet[header_length] == ECHO_REQUEST:
                break
        ip_header = packet[:header_length]
        ident, sequence = struct.unpack(">HH", packet[header_length + 4:header_length + 8])
        data = packet[header_length + 8:]
        burst = junk(ident, sequence, ip_header, data)
        right_reply = echo(ECHO_REPLY, ident, sequence, data)
        right_error = error(UNREACHABLE, 1, quoted_echo(ip_header, ident, sequence))
        outgoing = list(burst)
        if name == "junk_reply":
            outgoing.append((None, right_reply))
        elif name == "junk_error":
            outgoing.append((None, right_error))
        elif name == "error_for_other_destination":
            # Our identifier and sequence, but an echo that went elsewhere.
            outgoing.append((False, error(UNREACHABLE, 1, quoted_echo(ip_header, ident, sequence,
                                                                      "198.18.0.99"))))
            outgoing.append((None, right_reply))
        elif name == "reply_twice":
            outgoing = [(None, right_reply), (None, right_reply)] + outgoing
        elif name != "junk_only":
            raise SystemExit(f"unknown case {name}")
        for other_host, message in outgoing:
            sender = answer if other_host is None else (junk_other if other_host else junk_here)
            sender.sendto(message, (CLIENT, 0))
        print(f"DONE {name}", flush=True)


if __name__ == "__main__":
    main()
