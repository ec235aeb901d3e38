#!/usr/bin/env python3
"""A computer that sleeps until its wake-up datagram comes, run in a host
namespace of the test LAN (as root, for its firewall):

    sleeper.py MAC --as windows|echo|never [--wake-after SECONDS]

Asleep, its firewall drops every IPv4 packet, so only its adapter answers,
and only ARP (as an adapter with ARP offload). A frame that carries the
wake-up pattern for MAC (six 0xff octets, then MAC sixteen times) is seen
by a packet socket, before the firewall; SECONDS later (default 2) it wakes:
  windows  echo requests dropped, TCP 3389 accepted, every other port
           silently dropped (a Windows desktop's firewall)
  echo     echo requests answered, TCP and UDP silently dropped
  never    it sleeps on
Prints ASLEEP once the firewall is up, WOKEN-BY <hex source MAC> TO <IPv4
destination> when the pattern came, and AWAKE <monotonic seconds> once the new rules are in
place. Asleep, `nft list table inet lanrouse_sleeper` counts the echo
requests dropped."""
import socket
import subprocess
import sys
import threading
import time

ETH_P_ALL = 0x0003
TABLE = "lanrouse_sleeper"


def nft(rules):
    subprocess.run(["nft", "-f", "-"], input=rules, text=True, check=True)


def rules(policy, body):
    """The table anew: the input chain with its policy and rules."""
    return f"""
table inet {TABLE}
delete table inet {TABLE}
table inet {TABLE} {{
    chain input {{
        type filter hook input priority 0; policy {policy};
        iif lo accept{body}
    }}
}}
"""


SLEEP_RULES = rules("drop", """
        icmp type echo-request counter drop""")
AWAKE_RULES = {
    "windows": rules("accept", """
        icmp type echo-request drop
        tcp dport 3389 accept
        meta l4proto { tcp, udp } drop"""),
    "echo": rules("accept", """
        meta l4proto { tcp, udp } drop"""),
}


def serve_rdp(listener):
    # Accepts and closes at once: a connection made is all a probe needs.
    while True:
        connection, _ = listener.accept()
        connection.close()


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--as":
        sys.exit(__doc__)
    mac = bytes.fromhex(sys.argv[1].replace(":", "").replace("-", ""))
    mode = sys.argv[3]
    wake_after = 2.0
    if "--wake-after" in sys.argv:
        wake_after = float(sys.argv[sys.argv.index("--wake-after") + 1])
    pattern = b"\xff" * 6 + mac * 16

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("0.0.0.0", 3389))
    listener.listen(64)
    threading.Thread(target=serve_rdp, args=(listener,), daemon=True).start()

    frames = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    frames.bind(("eth0", 0))
    nft(SLEEP_RULES)
    print("ASLEEP", flush=True)
    while True:
        frame = frames.recv(65535)
        if pattern in frame[14:]:
            destination = "?"
            if frame[12:14] == b"\x08\x00" and len(frame) >= 34:
                destination = socket.inet_ntoa(frame[30:34])
            print("WOKEN-BY", frame[6:12].hex(), "TO", destination, flush=True)
            break
    if mode == "never":
        while True:
            time.sleep(3600)
    time.sleep(wake_after)
    nft(AWAKE_RULES[mode])
    print("AWAKE", f"{time.monotonic():.6f}", flush=True)
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
