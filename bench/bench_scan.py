#!/usr/bin/env python3
"""Times `lanrouse scan` against arp-scan and nbtscan on the test LAN's scan
hosts, and checks every answer against the LAN's manifest.

    testlan --hosts 40 -- bench_scan.py --program PATH [--runs N]
    testlan --hosts 200 --prefix 22 -- bench_scan.py --program PATH --scale

Prints Markdown table rows (the columns of scripts/bench's table) and notes.
Each run starts with the client's neighbour table flushed; the programs are
alternated run by run. Times are spawn to exit: command to the last result.
"""
import argparse
import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

MANIFEST = os.environ.get("LANROUSE_SCAN_HOSTS")
NETWORK = os.environ.get("LANROUSE_SCAN_NETWORK")
INTERFACE = os.environ.get("LANROUSE_SCAN_INTERFACE")


def inside_test_lan():
    """The client namespace of a test LAN, never this machine's own network."""
    client = os.environ.get("LANROUSE_NS_CLIENT")
    if not client or not os.environ.get("LANROUSE_TESTLAN_ID"):
        return False
    own = os.stat("/proc/self/ns/net").st_ino
    try:  # where the first process's namespace can be read, not that one
        first = os.stat("/proc/1/ns/net").st_ino
    except OSError:
        first = None
    return own == os.stat("/run/netns/" + client).st_ino and own != first


def read_manifest():
    """{address: (mac, expected name)}, the client itself included, and
    {address: multicast DNS name} of the hosts that have one."""
    hosts = {}
    mdns = {}
    with open(MANIFEST, encoding="ascii") as lines:
        for line in lines:
            address, mac, hostname, netbios, _, mdns_name = line.rstrip("\n").split("\t")
            # The scan's order: NetBIOS, multicast DNS, then the hosts file.
            name = next((n for n in (netbios, mdns_name, hostname) if n != "-"), "")
            hosts[address] = (mac.lower(), name)
            if mdns_name != "-":
                mdns[address] = mdns_name
    return hosts, mdns


def timed(command, env=None):
    """(milliseconds, standard output, peak resident kB) of one run to its exit."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                             text=True)
    output = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = (time.perf_counter() - start) * 1000.0
    child.returncode = os.waitstatus_to_exitcode(status)
    return elapsed, output, usage.ru_maxrss


def flush_neighbours():
    subprocess.run(["ip", "neigh", "flush", "dev", INTERFACE], check=False,
                   stderr=subprocess.DEVNULL)


def lanrouse_found(output):
    found = {}
    for line in output.splitlines():
        record = json.loads(line)
        if "mac" in record and record.get("answering", True):
            found[record["address"]] = (record["mac"].replace("-", ":").lower(),
                                        record.get("name") or "")
    return found


def arp_scan_found(output):
    found = {}
    for line in output.splitlines():
        fields = line.split("\t")
        if len(fields) >= 2 and fields[0].count(".") == 3:
            found[fields[0]] = (fields[1].lower(), "")
    return found


def nbtscan_names(output):
    names = {}
    for line in output.splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[0].count(".") == 3:
            names[fields[0]] = fields[1]
    return names


def wait_for_netbios(hosts):
    """nmbd takes a moment to start: until every NetBIOS host answers."""
    deadline = time.monotonic() + 60
    waiting = [a for a, (_, n) in hosts.items() if n.startswith("LRHOST")]
    while waiting and time.monotonic() < deadline:
        waiting = [a for a in waiting
                   if subprocess.run(["nmblookup", "-A", a], capture_output=True,
                                     text=True).stdout.find("<00>") < 0]
        if waiting:
            time.sleep(0.5)
    return not waiting


def wait_for_mdns(mdns):
    """avahi-daemon probes its name for a moment after it starts: until each
    multicast DNS host answers a reverse-name query with its name."""
    query = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lan",
                         "mdns_reverse_query.py")
    for address, name in mdns.items():
        answer = subprocess.run([sys.executable, query, address, "--wait", "30"],
                                capture_output=True, text=True).stdout.strip()
        if answer != name + ".local":
            return False
    return True


def ratio(ours, theirs):
    return "%.3fx" % (ours / theirs)


def ms(value):
    return "%.0f ms" % value if value >= 100 else "%.1f ms" % value


def row(name, ours, theirs, result, goal, met):
    print("| %s | %s | %s | %s | %s | %s |" % (name, ours, theirs, result, goal, met))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--scale", action="store_true")
    options = parser.parse_args()
    if not inside_test_lan() or not MANIFEST:
        sys.exit("bench_scan: refusing to run outside a test LAN built with --hosts")
    hosts, mdns = read_manifest()
    netbios_ready = wait_for_netbios(hosts)
    mdns_ready = wait_for_mdns(mdns)
    home = tempfile.mkdtemp(prefix="lanrouse-bench-")
    os.chmod(home, 0o777)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, LANG="C.UTF-8")
    # The /22 is a second LAN of the client's: it is named.
    ours = [options.program, "scan"] + ([NETWORK] if options.scale else []) + ["--json"]
    unprivileged = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + ours
    named = sum(1 for _, name in hosts.values() if name)
    problems = []

    own = next(iter(hosts))  # the client, first in the manifest

    def check(label, found, names=True, lists_itself=True):
        got = {a: v if names else (v[0], "") for a, v in found.items()}
        want = {a: v if names else (v[0], "") for a, v in hosts.items()
                if lists_itself or a != own}
        if got != want:
            missing = sorted(set(want) - set(got))
            extra = sorted(set(got) - set(want))
            wrong = sorted(a for a in set(got) & set(want) if got[a] != want[a])
            problems.append("%s: %d missing %s, %d extra %s, %d wrong %s" % (
                label, len(missing), missing[:5], len(extra), extra[:5], len(wrong),
                [(a, got[a], want[a]) for a in wrong[:3]]))

    if options.scale:
        times = {"root": [], "nobody": []}
        memory = {"root": [], "nobody": [], "small": []}
        # The same program on the client's /24 alone, for its memory.
        small = own.rsplit(".", 1)[0] + ".0/24"
        for _ in range(options.runs):
            for who, command in (("root", ours), ("nobody", unprivileged),
                                 ("small", unprivileged[:-2] + [small, "--json"])):
                flush_neighbours()
                elapsed, output, peak = timed(command, env)
                memory[who].append(peak)
                if who != "small":
                    times[who].append(elapsed)
                    check("lanrouse scan as " + who, lanrouse_found(output))
        small_peak = statistics.median(memory["small"])
        answering = len(hosts)
        ok = not problems
        row("Scan of a /22 with %d answering hosts, without privilege (the kernel's "
            "resolution, paced to its neighbour table): all found, command to the last result"
            % answering, ms(statistics.median(times["nobody"])), "", "%s" % (
                "all %d found in every run" % answering if ok else "hosts lost"),
            "none lost", "yes" if ok else "no")
        row("  the same with CAP_NET_RAW (packet socket)", ms(statistics.median(times["root"])),
            "", "", "(for information)", "")
        peak = statistics.median(memory["nobody"])
        row("  peak memory (resident) of that scan vs the same program's scan of one /24 "
            "(%s)" % small, "%d kB" % peak, "%d kB" % small_peak, ratio(peak, small_peak),
            "ratio <= 1.25 (flat)", "yes" if peak <= 1.25 * small_peak else "no")
    else:
        runs = {"root": [], "nobody": [], "arp-scan": [], "nbtscan": []}
        for _ in range(options.runs):
            flush_neighbours()
            elapsed, output, _ = timed(ours, env)
            runs["root"].append(elapsed)
            check("lanrouse scan as root", lanrouse_found(output))
            flush_neighbours()
            elapsed, output, _ = timed(unprivileged, env)
            runs["nobody"].append(elapsed)
            check("lanrouse scan as nobody", lanrouse_found(output))
            flush_neighbours()
            elapsed, output, _ = timed(["arp-scan", "-l", "-I", INTERFACE, "-x"])
            runs["arp-scan"].append(elapsed)
            check("arp-scan -l", arp_scan_found(output), names=False, lists_itself=False)
            flush_neighbours()
            elapsed, output, _ = timed(["nbtscan", "-q", NETWORK])
            runs["nbtscan"].append(elapsed)
            nb = nbtscan_names(output)
            want = {a: n for a, (_, n) in hosts.items() if n.startswith("LRHOST")}
            if {a: nb.get(a) for a in want} != want:
                problems.append("nbtscan: NetBIOS names %s" % sorted(nb.items())[:5])
        median = {k: statistics.median(v) for k, v in runs.items()}
        silent = sum(1 for line in open(MANIFEST) if line.split("\t")[4] == "no-echo")
        label = ("%d hosts (%d drop ICMP echo, %d named by NetBIOS, multicast DNS or the hosts "
                 "file)" % (len(hosts), silent, named))
        row("Scan of a /24 with %s, with CAP_NET_RAW: command to the last result (IP, MAC, "
            "vendor, name) vs `arp-scan -l` (IP, MAC, vendor)" % label, ms(median["root"]),
            ms(median["arp-scan"]), ratio(median["root"], median["arp-scan"]), "ratio <= 0.7",
            "yes" if median["root"] <= 0.7 * median["arp-scan"] else "no")
        row("  the same scan vs `nbtscan %s` (IP, NetBIOS name)" % NETWORK, ms(median["root"]),
            ms(median["nbtscan"]), ratio(median["root"], median["nbtscan"]), "ratio <= 0.35",
            "yes" if median["root"] <= 0.35 * median["nbtscan"] else "no")
        row("  the same scan without privilege (the kernel's resolution) vs with CAP_NET_RAW",
            ms(median["nobody"]), ms(median["root"]), ratio(median["nobody"], median["root"]),
            "ratio <= 1.2", "yes" if median["nobody"] <= 1.2 * median["root"] else "no")
    print()
    if not netbios_ready:
        print("Not every nmbd of the test LAN answered before the runs.")
    if not mdns_ready:
        print("Not every avahi-daemon of the test LAN answered before the runs.")
    if problems:
        print("Answers that did not match the test LAN's hosts:")
        for problem in problems[:10]:
            print("- " + problem)
    else:
        print("Every run of every program found exactly the test LAN's %d hosts%s." % (
            len(hosts), " with their names" if not options.scale else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
