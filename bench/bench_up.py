#!/usr/bin/env python3
"""Times the "is it up?" check: how soon `lanrouse wake --wait` says "Up"
once the woken computer can answer, and `lanrouse status` of 50 remembered
computers of which half sleep.

    testlan --hosts 50 -- bench_up.py --program PATH [--runs N]
    testlan --hosts 300 --prefix 22 -- bench_up.py --program PATH --fleet [--runs N]

The target sleeps (tests/lan/sleeper.py) and wakes as a Windows desktop 2 to
3 s after its wake-up datagram (run by run, every phase of the program's
one-second rounds); the latency runs from the moment its firewall
lets the first answer through to the moment the program prints its "Up"
line. For status, the scan hosts 26 to 50 sleep behind a firewall that drops
every IPv4 packet (their adapters still answer ARP). Prints Markdown table
rows in the columns of scripts/bench's table, and a note.

With --fleet, `lanrouse status` of every scan host of a larger test LAN: all
but the last 20 asleep (their adapters answer ARP alone), listed first, and
the last 20 desktops that answer TCP 3389 alone, listed last: every desktop
must be up and every sleeper not, within 2.5 s at `--timeout 2`, on at most
300 open descriptors.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SLEEPER = os.path.join(HERE, "..", "tests", "lan", "sleeper.py")
TARGET_MAC = "00:1a:2b:3c:4d:5e"
TARGET_IP = "198.18.0.2"
TABLE = "lanrouse_sleeper"


def inside_test_lan():
    """The client namespace of a test LAN, never this machine's own network."""
    client = os.environ.get("LANROUSE_NS_CLIENT")
    if not client or not os.environ.get("LANROUSE_TESTLAN_ID"):
        return False
    own = os.stat("/proc/self/ns/net").st_ino
    try:
        first = os.stat("/proc/1/ns/net").st_ino
    except OSError:
        first = None
    return own == os.stat("/run/netns/" + client).st_ino and own != first


def row(name, ours, theirs, result, goal, met):
    print("| %s | %s | %s | %s | %s | %s |" % (name, ours, theirs, result, goal, met))


def in_namespace(namespace, *command, **options):
    return subprocess.run(["ip", "netns", "exec", namespace, *command], **options)


def wake_to_up(program, environment, wake_after):
    """Seconds from the target's first possible answer to the "Up" line."""
    namespace = os.environ["LANROUSE_NS_TARGET"]
    sleeper = subprocess.Popen(["ip", "netns", "exec", namespace, "python3", "-u", SLEEPER,
                                TARGET_MAC, "--as", "windows", "--wake-after",
                                "%.3f" % wake_after], stdout=subprocess.PIPE, text=True)
    try:
        if sleeper.stdout.readline().strip() != "ASLEEP":
            sys.exit("bench_up: the sleeper did not start")
        wake = subprocess.Popen([program, "wake", TARGET_MAC, "--ip", TARGET_IP, "--wait", "12"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                env=environment)
        up_at = None
        for line in wake.stdout:
            if line.startswith("Up after"):
                up_at = time.monotonic()
                if "(TCP 3389)" not in line:
                    sys.exit("bench_up: not up by TCP 3389: " + line.strip())
        wake.wait()
        awake_at = None
        for line in sleeper.stdout:
            if line.startswith("AWAKE"):
                awake_at = float(line.split()[1])
                break
        if up_at is None or awake_at is None:
            sys.exit("bench_up: the target was not found up")
        return up_at - awake_at
    finally:
        sleeper.kill()
        sleeper.wait()
        in_namespace(namespace, "nft", "delete", "table", "inet", TABLE, capture_output=True)


def peak_while_running(child):
    """Peak open descriptors and resident kB of a running child, sampled."""
    descriptors = resident = 0
    while child.poll() is None:
        try:
            descriptors = max(descriptors, len(os.listdir(f"/proc/{child.pid}/fd")))
            with open(f"/proc/{child.pid}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        resident = max(resident, int(line.split()[1]))
        except OSError:
            pass
        time.sleep(0.005)
    return descriptors, resident


def scan_hosts():
    """The scan hosts of the test LAN, in their order: (address, MAC)."""
    hosts = []
    with open(os.environ["LANROUSE_SCAN_HOSTS"], encoding="ascii") as manifest:
        for line in manifest:
            address, mac = line.split("\t")[:2]
            if mac.startswith("02:00:5e:10:"):
                hosts.append((address, mac))
    return hosts


def remember(scratch, hosts):
    """computers.conf of the scratch folder: every host, in their order."""
    folder = os.path.join(scratch, "Tarnwick", "Lanrouse")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "computers.conf"), "w", encoding="ascii") as computers:
        for number, (address, mac) in enumerate(hosts, start=1):
            computers.write(f"{mac.replace(':', '-').upper()} {address} "
                            f"2026-12-01T10:00:00Z host{number:03d}\n")


def firewall(lan_id, numbers, rules=""):
    """Every IPv4 packet dropped in the hosts' namespaces but those of rules
    (their adapters still answer ARP)."""
    table = ("table inet sleep {\n  chain input {\n"
             "    type filter hook input priority 0; policy drop;\n"
             "    iif lo accept\n" + rules + "  }\n}\n")
    for number in numbers:
        in_namespace(f"lrh{number}-{lan_id}", "nft", "-f", "-", check=True, text=True,
                     input=table)


def fleet(program, environment, scratch, runs):
    """status of every scan host: all but the last 20 asleep, then 20 desktops."""
    lan_id = os.environ["LANROUSE_TESTLAN_ID"]
    hosts = scan_hosts()
    desktops = 20
    if len(hosts) <= desktops:
        sys.exit(f"bench_up: more than {desktops} scan hosts wanted, {len(hosts)} found")
    remember(scratch, hosts)
    asleep = len(hosts) - desktops
    firewall(lan_id, range(1, asleep + 1))
    firewall(lan_id, range(asleep + 1, len(hosts) + 1), "    tcp dport 3389 accept\n")
    times, descriptors = [], []
    for _ in range(runs):
        start = time.perf_counter()
        child = subprocess.Popen([program, "status", "--timeout", "2"], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True, env=environment)
        peak = peak_while_running(child)
        lines = child.stdout.read().splitlines()
        times.append(time.perf_counter() - start)
        descriptors.append(peak[0])
        states = [line.split("\t")[2] if line.count("\t") == 2 else "" for line in lines]
        woken = sum(1 for state in states[asleep:] if state == "up (TCP 3389)")
        sleeping = sum(1 for state in states[:asleep] if state == "no reply")
        if child.returncode != 3 or len(lines) != len(hosts) or woken != desktops \
                or sleeping != asleep:
            sys.exit(f"bench_up: status found {woken} of {desktops} desktops up and "
                     f"{sleeping} of {asleep} asleep in {len(lines)} lines "
                     f"(exit {child.returncode})")
    slowest = max(times)
    row(f"`lanrouse status` of {len(hosts)} remembered computers, {asleep} asleep listed first, "
        f"then {desktops} desktops that answer TCP 3389 alone, `--timeout 2`: every desktop up "
        f"and every sleeper not, command to exit (median, slowest of {runs})",
        "%.2f s, %.2f s" % (statistics.median(times), slowest), "", "", "within 2.5 s",
        "yes" if slowest <= 2.5 else "no")
    row("the same: peak open descriptors (largest of all runs)", f"{max(descriptors)}", "", "",
        "at most 300", "yes" if max(descriptors) <= 300 else "no")
    print(f"The fleet's status ran on a test LAN of {len(hosts)} hosts on a /22; every run "
          "found every desktop up and every sleeper not.")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--fleet", action="store_true")
    arguments = parser.parse_args()
    if not inside_test_lan():
        sys.exit("bench_up: run me inside tests/lan/testlan --hosts 50")
    lan_id = os.environ["LANROUSE_TESTLAN_ID"]

    scratch = tempfile.mkdtemp(prefix="lanrouse-bench-up-")
    environment = dict(os.environ, XDG_CONFIG_HOME=scratch, HOME=scratch)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        environment.pop(name, None)
    if arguments.fleet:
        fleet(arguments.program, environment, scratch, arguments.runs)
        return
    hosts = scan_hosts()
    if len(hosts) != 50:
        sys.exit(f"bench_up: 50 scan hosts wanted, {len(hosts)} found")

    # The target wakes at every phase of the program's one-second rounds.
    latencies = [wake_to_up(arguments.program, environment, 2 + run / arguments.runs)
                 for run in range(arguments.runs)]

    remember(scratch, hosts)
    firewall(lan_id, range(26, 51))
    times, descriptors, resident = [], [], []
    for _ in range(20):
        start = time.perf_counter()
        child = subprocess.Popen([arguments.program, "status"], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True, env=environment)
        peak = peak_while_running(child)
        lines = child.stdout.read().splitlines()
        times.append(time.perf_counter() - start)
        descriptors.append(peak[0])
        resident.append(peak[1])
        up = sum(1 for line in lines if "\tup (" in line)
        if child.returncode != 3 or len(lines) != 50 or up != 25:
            sys.exit(f"bench_up: status found {up} of 25 up in {len(lines)} lines "
                     f"(exit {child.returncode})")

    median = statistics.median(latencies)
    row("Wake of a desktop that drops echo: its first possible answer to the \"Up\" line "
        f"(median of {arguments.runs})", "%.0f ms" % (median * 1000), "", "",
        "at most 1.1 s (one round)", "yes" if median <= 1.1 else "no")
    slowest = max(times)
    row("`lanrouse status` of 50 remembered computers, 25 asleep, `--timeout 2`: command to "
        "exit (median, slowest of 20)",
        "%.2f s, %.2f s" % (statistics.median(times), slowest), "", "", "within 2.3 s",
        "yes" if slowest <= 2.3 else "no")
    row("the same: peak open descriptors, first run and last", f"{descriptors[0]}",
        f"{descriptors[-1]}", "", "flat", "yes" if descriptors[-1] <= descriptors[0] + 2 else "no")
    row("the same: peak resident memory, first run and last", f"{resident[0]} kB",
        f"{resident[-1]} kB", "%.3fx" % (resident[-1] / resident[0]), "flat",
        "yes" if resident[-1] <= resident[0] * 1.1 else "no")
    print("The wake's latency runs from the sleeper's firewall letting answers "
          "through to the program's line, read on one monotonic clock; each run wakes the "
          "target anew. Status asks every remembered computer at once, a round a second.")


if __name__ == "__main__":
    main()
