#!/usr/bin/env python3
"""Drives the installed program as a person would: keys and mouse events from
outside the process (xdotool), and reads back what the person would see: the
window's texts and states through the accessibility interface (AT-SPI, as a
screen reader does), the peers' captures on the target host, and screenshots.

    drive_e2e.py session|keyboard|computers|scan

run_e2e prepares the environment (test LAN, display, session bus, scratch
home) and passes the program and the output directory in LANROUSE_E2E_*.
"""
import configparser
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

PROGRAM = os.environ["LANROUSE_E2E_PROGRAM"]
OUT = os.environ["LANROUSE_E2E_OUT"]
CONFIG = os.environ["LANROUSE_E2E_CONFIG"]

TARGET_NAME = "target.lan"
TARGET_IP = "198.18.0.2"
TARGET_BROADCAST = "198.18.0.255"
TARGET_MAC = "00-1A-2B-3C-4D-5E"
TARGET_MAC_OCTETS = bytes.fromhex("001a2b3c4d5e")

# Generous bounds for things that happen at once on an idle machine; they
# only turn a hang into a failure and never judge speed.
PATIENCE = 30.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)
    print("ok   " + message, flush=True)


def wait_for(what, probe, patience=PATIENCE):
    """Polls probe() until it gives a true value, and returns that value. An
    accessible object that goes away while the probe reads the tree (the
    window changes as it is read) only means: not yet."""
    deadline = time.monotonic() + patience
    while True:
        try:
            value = probe()
        except GLib.GError:
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("gave up waiting for " + what)
        time.sleep(0.05)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True,
                          text=True).stdout.strip()


class Screens:
    def __init__(self):
        self.count = 0

    def shot(self, what, window=None):
        """The window as it is on the screen, or the whole screen."""
        self.count += 1
        path = os.path.join(OUT, f"{self.count:02d}-{what}.png")
        subprocess.run(["import", "-window", window.xid if window else "root", path],
                       check=True, capture_output=True)
        print(f"     screenshot {path}", flush=True)
        return path


SCREENS = Screens()


class Capture:
    """A peer's output file on the target host, read from where it was last
    read so each command sees only its own datagrams."""

    def __init__(self, name):
        self.path = os.path.join(OUT, name)
        self.seen = 0

    def new_lines(self):
        with open(self.path) as capture:
            lines = capture.read().splitlines()
        fresh = lines[self.seen:]
        self.seen = len(lines)
        return [line for line in fresh if line != "READY"]

    def wait_lines(self, what):
        return wait_for(what, self.new_lines)


class Window:
    """One run of the installed program, seen from outside."""

    runs = 0

    def __init__(self, started=lambda status: status.startswith("Loaded "), environment=None):
        Window.runs += 1
        self.log = os.path.join(OUT, f"program-{Window.runs}.log")
        with open(self.log, "w") as log:
            self.process = subprocess.Popen([PROGRAM], stdout=log, stderr=subprocess.STDOUT,
                                            env={**os.environ, **(environment or {})})
        self.xid = wait_for("the window to appear", self._find_window)
        xdotool("windowfocus", "--sync", self.xid)
        self.app = wait_for("the program on the accessibility bus", self._find_app)
        # The vendor list is loaded once the window is up; until then the
        # status line changes under our feet.
        wait_for("the vendor list to load", lambda: started(self.status()))

    def _find_window(self):
        if self.process.poll() is not None:
            raise Failure(f"the program ended at start with {self.process.returncode}: "
                          + self.output())
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.process.pid)], capture_output=True, text=True)
        ids = found.stdout.split()
        return ids[0] if ids else None

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:  # an application leaving the bus meanwhile
                continue
        return None

    # --- reading the window back -------------------------------------

    def _walk(self, node=None):
        node = node or self.app
        node.clear_cache()
        yield node
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is not None:
                yield from self._walk(child)

    def find(self, role, name):
        for node in self._walk():
            if node.getRole() == role and node.name == name:
                return node
        raise Failure(f"no {role.value_nick} named {name!r} in the window")

    def edits(self):
        """The fields, top to bottom, as a screen reader lists them: the edit
        boxes, and the Name field's drop-down in place of the edit inside it."""
        boxes = [node for node in self._walk()
                 if node.getRole() == pyatspi.ROLE_COMBO_BOX or
                 (node.getRole() == pyatspi.ROLE_TEXT and
                  node.parent.getRole() != pyatspi.ROLE_COMBO_BOX)]
        boxes.sort(key=lambda node: node.queryComponent().getPosition(pyatspi.XY_SCREEN)[1])
        return boxes

    def field_text_of_combo(self):
        for node in self._walk():
            if node.getRole() == pyatspi.ROLE_COMBO_BOX:
                return node.name
        raise Failure("the window has no drop-down")

    def field(self, label):
        node = self.find(pyatspi.ROLE_TEXT, label)
        return node.queryText().getText(0, -1)

    def status(self):
        for node in self._walk():
            if node.getRole() == pyatspi.ROLE_STATUS_BAR:
                labels = [child for child in self._walk(node)
                          if child.getRole() == pyatspi.ROLE_LABEL]
                return labels[0].name if labels else ""
        raise Failure("the window has no status bar")

    def focused(self):
        for node in self._walk():
            # The list of a drop-down calls its current entry focused, open or
            # closed: the control is what has the focus.
            if (node.getState().contains(pyatspi.STATE_FOCUSED) and
                    node.getRole() not in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL)):
                return node
        return None

    def focused_name(self):
        node = self.focused()
        return (node.getRole().value_nick, announced(node)) if node else None

    def checked(self, caption):
        return self.find(pyatspi.ROLE_CHECK_BOX, caption).getState().contains(
            pyatspi.STATE_CHECKED)

    def enabled(self, role, caption):
        return self.find(role, caption).getState().contains(pyatspi.STATE_ENABLED)

    def idle(self):
        return self.enabled(pyatspi.ROLE_PUSH_BUTTON, "Wake Up")

    def geometry(self):
        lines = xdotool("getwindowgeometry", "--shell", self.xid).splitlines()
        values = dict(line.split("=", 1) for line in lines)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    # --- acting on it -------------------------------------------------

    def click(self, role, caption):
        """A left click in the middle of the control, where the user sees it."""
        x, y, width, height = self.find(role, caption).queryComponent().getExtents(
            pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2))
        xdotool("click", "1")

    def key(self, *keys):
        xdotool("windowfocus", "--sync", self.xid)
        xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        xdotool("windowfocus", "--sync", self.xid)
        xdotool("type", "--delay", "30", text)

    def wait_status(self, what, accept):
        return wait_for(f"{what} (status line now {self.status()!r})",
                        lambda: accept(self.status()) and self.status())

    def wait_idle(self, what):
        wait_for(f"{what}: the commands back to idle", self.idle)

    def wait_exit(self):
        try:
            code = self.process.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not exit") from None
        if self.output().strip():
            print("     program output: " + self.output().strip(), flush=True)
        return code

    def output(self):
        with open(self.log, errors="replace") as log:
            return log.read()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def magic_packet_ok(line, destination):
    # FROM addr:port TO dest len hex
    parts = line.split()
    if len(parts) != 6 or parts[0] != "FROM" or parts[2] != "TO":
        return False
    data = bytes.fromhex(parts[5])
    return (parts[1].startswith("198.18.0.1:") and parts[3] == destination
            and int(parts[4]) == 198 and data == b"\xff" * 6 + TARGET_MAC_OCTETS * 32)


def vendor_list():
    # The installed program has no list of its own beside it: it reads the
    # system's, fresh ones first.
    beside = os.path.join(os.path.dirname(PROGRAM), "oui.txt")
    check(not os.path.exists(beside), "the install put no oui.txt beside the program")
    for folder in ("/var/lib/ieee-data", "/usr/share/ieee-data"):
        if os.path.exists(os.path.join(folder, "oui.txt")):
            return os.path.join(folder, "oui.txt")
    return beside


def kernel_knows(address):
    """Whether this host's neighbour table holds address's MAC address."""
    entry = subprocess.run(["ip", "-4", "neigh", "show", address], check=True,
                           capture_output=True, text=True).stdout.split()
    return any(state in entry for state in
               ("REACHABLE", "STALE", "DELAY", "PROBE", "PERMANENT", "NOARP"))


def vendor_of(mac):
    prefix = mac[:8].upper()
    with open(vendor_list(), encoding="latin-1") as oui:
        for line in oui:
            if line.startswith(prefix) and "(hex)" in line:
                return line.split("(hex)", 1)[1].strip()
    return None


def scenario_session():
    wake = Capture("target_udp9.txt")
    nbns = Capture("target_nbns.txt")

    window = Window()
    try:
        SCREENS.shot("started", window)
        check(window.checked("Use ARP") and window.checked("Use NBTStat"),
              "first run: both options checked")

        # Name and MAC typed, Enter: the broadcast wake-up reaches the target.
        window.key("alt+n")
        window.type(TARGET_NAME)
        window.key("alt+m")
        window.type(TARGET_MAC)
        window.key("Return")
        lines = wake.wait_lines("the wake-up datagram on the target")
        window.wait_idle("Wake Up")
        check(window.status() == "OK", "Enter (Wake Up): status line reads 'OK'")
        check(len(lines) == 1 and magic_packet_ok(lines[0], "255.255.255.255"),
              f"Wake Up: one 198-octet magic packet for {TARGET_MAC} broadcast to the "
              f"target ({lines})")
        SCREENS.shot("wake-up-broadcast", window)

        # Alt+G: Get MAC by ARP fills IP, MAC and the vendor.
        window.key("alt+g")
        wait_for("the IP field to fill", lambda: window.field("IP:") == TARGET_IP)
        window.wait_idle("Get MAC")
        check(window.status() == "OK", "Alt+G (Get MAC): status line reads 'OK'")
        check(window.field("IP:") == TARGET_IP, f"Get MAC: IP field shows {TARGET_IP}")
        check(window.field("MAC:") == TARGET_MAC, f"Get MAC: MAC field shows {TARGET_MAC}")
        vendor = vendor_of(TARGET_MAC)
        check(vendor and window.field("Org.:") == vendor,
              f"Get MAC: organization field shows {vendor!r}")
        SCREENS.shot("get-mac-arp", window)

        # With the address known, Wake Up goes to it directly, while the system
        # knows its MAC address; otherwise (Get MAC by the program's own ARP
        # leaves the system's table as it was) to its network's broadcast.
        destination = TARGET_IP if kernel_knows(TARGET_IP) else TARGET_BROADCAST
        window.key("Return")
        lines = wake.wait_lines("the second wake-up datagram")
        window.wait_idle("Wake Up to the address")
        check(window.status() == "OK" and len(lines) == 1
              and magic_packet_ok(lines[0], destination),
              f"Enter after Get MAC: the magic packet goes to {destination} ({lines})")
        SCREENS.shot("wake-up-after-get-mac", window)

        # Alt+P: one echo request, the reply line in the status bar.
        window.key("alt+p")
        status = window.wait_status("the ping's reply line",
                                    lambda s: s not in ("OK", "Pinging..."))
        window.wait_idle("Ping")
        check(status.startswith(f"Reply from {TARGET_IP}: bytes=64 time=")
              and status.endswith("TTL=64"), f"Alt+P (Ping): status line reads {status!r}")
        SCREENS.shot("ping", window)

        # ARP off by its access key; Get MAC now waits for a NetBIOS answer
        # that never comes, and Esc stops it.
        window.key("alt+a")
        wait_for("Use ARP to clear", lambda: not window.checked("Use ARP"))
        check(window.checked("Use NBTStat"), "Alt+A: Use ARP cleared, Use NBTStat kept")
        window.key("alt+g")
        window.wait_status("the NetBIOS query", lambda s: s == "Sending NBTStat Query...")
        # The program gives up after 4 s of silence: look, then Esc at once.
        waiting = window.enabled(pyatspi.ROLE_PUSH_BUTTON, "Stop") and not window.idle()
        SCREENS.shot("get-mac-waiting", window)
        window.key("Escape")
        check(waiting, "while waiting: Stop enabled, Wake Up disabled")
        window.wait_idle("Stop")
        check(window.status() == "Action Canceled", "Esc (Stop): status line reads "
              f"'Action Canceled' ({window.status()!r}; 'Time Out' means Esc came too late)")
        query = nbns.wait_lines("the node-status query on the target")
        check(len(query) == 1 and query[0].startswith("QUERY 198.18.0.1:"),
              f"Get MAC without ARP: one node-status query reached the target ({query})")
        check(not window.enabled(pyatspi.ROLE_PUSH_BUTTON, "Stop"), "after Stop: Stop disabled")
        SCREENS.shot("stopped", window)

        # The same with the mouse: click Get MAC, then Stop.
        window.click(pyatspi.ROLE_PUSH_BUTTON, "Get MAC")
        window.wait_status("the NetBIOS query", lambda s: s == "Sending NBTStat Query...")
        window.click(pyatspi.ROLE_PUSH_BUTTON, "Stop")
        window.wait_idle("Stop by mouse")
        check(window.status() == "Action Canceled", "mouse: Get MAC then Stop reads "
              f"'Action Canceled' ({window.status()!r})")
        query = nbns.wait_lines("the second node-status query on the target")
        check(len(query) == 1, f"mouse: the Get MAC sent one node-status query ({query})")
        SCREENS.shot("stopped-by-mouse", window)

        # Widen the window, then Alt+X.
        width, height = window.geometry()
        wider = width + 150
        xdotool("windowsize", "--sync", window.xid, str(wider), str(height))
        wait_for("the wider window", lambda: window.geometry()[0] == wider)
        SCREENS.shot("widened", window)
        window.key("alt+x")
        check(window.wait_exit() == 0, "Alt+X: the program exits with status 0")
    finally:
        window.kill()

    settings = configparser.ConfigParser()
    settings.read(CONFIG)
    check(settings.get("Settings", "UseARP", fallback=None) == "0"
          and settings.get("Settings", "UseNBTStat", fallback=None) == "1",
          f"settings file {CONFIG} keeps the options")

    # Second run: the options and the width came back.
    window = Window()
    try:
        SCREENS.shot("restarted", window)
        check(not window.checked("Use ARP") and window.checked("Use NBTStat"),
              "second run: Use ARP unchecked, Use NBTStat checked")
        check(window.geometry() == (wider, height),
              f"second run: the window is {wider} x {height} again")
        window.key("alt+x")
        check(window.wait_exit() == 0, "second run: Alt+X exits")
    finally:
        window.kill()
    check(not wake.new_lines(), "no stray wake-up datagrams")


# The window's tab order; Stop is disabled while idle, so it is skipped then.
NAME_FIELD = ("combo-box", "Name:")
TAB_ORDER = [
    NAME_FIELD, ("text", "IP:"), ("text", "MAC:"), ("text", "Org.:"),
    ("text", "Addr.:"), ("push-button", "Wake Up"), ("push-button", "Get MAC"),
    ("push-button", "Ping"), ("push-button", "Stop"), ("check-box", "Use ARP"),
    ("check-box", "Use NBTStat"),
]


def announced(node):
    """The name a screen reader gives the control. Qt names a drop-down on
    Linux by its text and ties its label to it as a relation."""
    if node.getRole() == pyatspi.ROLE_COMBO_BOX:
        labels = labelled_by(node)
        if labels:
            return labels[0]
    return node.name


def labelled_by(node):
    """The names of the labels that the accessibility tree ties to node."""
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(index).name
                      for index in range(relation.getNTargets())]
    return names


def tab_walk(window, count):
    seen = [window.focused_name()]
    for _ in range(count):
        before = seen[-1]
        window.key("Tab")
        seen.append(wait_for("the focus to move on Tab",
                             lambda: window.focused_name() != before and window.focused_name()))
    return seen


def scenario_keyboard():
    window = Window()
    try:
        SCREENS.shot("started", window)

        # What a screen reader announces for each edit box: its label.
        names = [announced(box) for box in window.edits()]
        check(names == ["Name:", "IP:", "MAC:", "Org.:", "Addr.:"],
              f"fields announce their labels, top to bottom ({names})")
        # The relation a screen reader follows: the field's own label, and
        # the group around it.
        labelled = [labelled_by(box) for box in window.edits()]
        check(labelled == [[name, "Remote"] for name in names],
              f"each edit box is labelled by its label and its group ({labelled})")

        # Tab order while idle: every enabled control in the window's order.
        window.key("alt+n")
        wait_for("Alt+N to focus the name", lambda: window.focused_name() == NAME_FIELD)
        idle_order = [entry for entry in TAB_ORDER if entry != ("push-button", "Stop")]
        seen = tab_walk(window, len(idle_order))
        check(seen == idle_order + [idle_order[0]],
              f"Tab from the name visits {len(idle_order)} controls in order and wraps ({seen})")
        SCREENS.shot("tab-order-idle", window)

        # Access keys that move the focus. A group's key goes to its first
        # control, also when another one of it had the focus last.
        for keys, expected in [("alt+i", ("text", "IP:")), ("alt+n", NAME_FIELD),
                               ("alt+m", ("text", "MAC:")), ("alt+o", ("check-box", "Use ARP")),
                               ("alt+t", NAME_FIELD)]:
            window.key(keys)
            wait_for(f"{keys} to focus {expected} (focus on {window.focused_name()})",
                     lambda: window.focused_name() == expected)
            check(True, f"{keys} focuses {expected[1]!r}")

        # Access keys that turn the options over; Get MAC follows them.
        for keys, caption in [("alt+a", "Use ARP"), ("alt+b", "Use NBTStat")]:
            window.key(keys)
            wait_for(f"{keys} to clear {caption}", lambda: not window.checked(caption))
            check(True, f"{keys} clears {caption}")
        check(not window.enabled(pyatspi.ROLE_PUSH_BUTTON, "Get MAC"),
              "with both options cleared Get MAC is disabled")
        SCREENS.shot("options-cleared", window)
        window.key("alt+b")
        wait_for("Alt+B to check Use NBTStat", lambda: window.checked("Use NBTStat"))
        check(window.enabled(pyatspi.ROLE_PUSH_BUTTON, "Get MAC") and
              not window.checked("Use ARP"), "Alt+B checks Use NBTStat again: Get MAC enabled")

        # Stop takes its place between Ping and Use ARP while an action runs:
        # a Get MAC waiting for a NetBIOS answer that never comes.
        window.key("alt+n")
        window.type(TARGET_IP)
        busy_order = [entry for entry in TAB_ORDER if entry[0] != "push-button"
                      or entry[1] == "Stop"]
        # The program gives up after 4 s of silence; a walk that outlasts the
        # wait on a slow machine is tried again.
        for attempt in range(3):
            window.key("alt+g")
            window.wait_status("the NetBIOS query", lambda s: s == "Sending NBTStat Query...")
            window.key("alt+t")
            wait_for("Alt+T to focus the name",
                     lambda: window.focused_name() == NAME_FIELD)
            seen = tab_walk(window, len(busy_order) - 1)
            if not window.idle():
                break
            print(f"     the Get MAC ended during the walk ({window.status()!r}), again",
                  flush=True)
            window.wait_idle("the time-out")
        check(seen == busy_order, f"while busy Tab reaches Stop after the fields and before "
              f"the options ({seen})")
        SCREENS.shot("tab-order-busy", window)
        window.key("Escape")
        window.wait_idle("Stop")
        check(window.status() == "Action Canceled",
              f"Esc stops the Get MAC ({window.status()!r}; 'Time Out' means Esc came too late)")

        # Alt+G and Alt+P run their commands.
        window.key("alt+a")
        wait_for("Alt+A to check Use ARP", lambda: window.checked("Use ARP"))
        window.key("alt+g")
        window.wait_status("the Get MAC result", lambda s: s == "OK")
        window.wait_idle("Get MAC")
        check(window.field("MAC:") == TARGET_MAC,
              "Alt+G finds the MAC address")
        SCREENS.shot("alt-g", window)
        window.key("alt+p")
        window.wait_status("the ping's reply line", lambda s: s not in ("OK", "Pinging..."))
        window.wait_idle("Ping")
        check(window.status().startswith(f"Reply from {TARGET_IP}:"),
              f"Alt+P pings the target ({window.status()!r})")
        SCREENS.shot("alt-p", window)

        window.key("alt+x")
        check(window.wait_exit() == 0, "Alt+X exits")
    finally:
        window.kill()


# The computers the program remembers, beside its settings, and the one only
# the client host's /etc/ethers knows (run_e2e writes it).
COMPUTERS = os.path.join(os.path.dirname(CONFIG), "computers.conf")
ETHERS_NAME = "sleeper.lan"
# Remembered before the dark scan; nobody answers at its address.
SLEEPER_NAME = "nightstand"
SLEEPER_IP = "198.18.0.77"
SLEEPER_MAC = "00-1A-2B-3C-4D-77"
ETHERS_MAC = "00-1A-2B-3C-4D-60"


def remembered_names():
    """The names in computers.conf, as a person reading the file sees them."""
    names = []
    with open(COMPUTERS, encoding="utf-8") as computers:
        for line in computers:
            fields = line.split(None, 3)
            if line.strip() and not line.startswith("#") and len(fields) == 4:
                names.append(fields[3].strip())
    return names


def list_entries(window):
    """The entries of the Name field's list: (name, highlighted)."""
    combo = window.find(pyatspi.ROLE_COMBO_BOX, window.field_text_of_combo())
    entries = []
    for node in window._walk(combo):
        if node.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL):
            state = node.getState()
            entries.append((node.name, state.contains(pyatspi.STATE_SELECTED)
                            or state.contains(pyatspi.STATE_FOCUSED)))
    return entries


def wake_packet_for(line, mac):
    parts = line.split()
    octets = bytes.fromhex(mac.replace("-", ""))
    return (len(parts) == 6 and parts[3] == "255.255.255.255" and int(parts[4]) == 198
            and bytes.fromhex(parts[5]) == b"\xff" * 6 + octets * 32)


def scenario_computers():
    wake = Capture("target_udp9.txt")

    # First run: Get MAC of a name finds the target and remembers it.
    window = Window()
    try:
        window.key("alt+n")
        window.type(TARGET_NAME)
        window.key("alt+g")
        window.wait_status("Get MAC to end", lambda s: s not in ("Resolving...", "")
                           and not s.startswith("Loaded ") and not s.startswith("Sending "))
        window.wait_idle("Get MAC")
        check(window.status() == "OK" and window.field("MAC:") == TARGET_MAC,
              f"Get MAC of {TARGET_NAME}: OK, MAC {TARGET_MAC} ({window.status()!r})")
        window.key("alt+x")
        check(window.wait_exit() == 0, "first run: Alt+X exits")
    finally:
        window.kill()
    check(remembered_names() == [TARGET_NAME], f"computers.conf holds {TARGET_NAME}")

    # Second run: typing the name fills the MAC, and Enter wakes that MAC.
    window = Window()
    try:
        check(window.field("MAC:") == "", "second run: the MAC field starts empty")
        window.key("alt+n")
        window.type(TARGET_NAME)
        wait_for("the MAC of the remembered name", lambda: window.field("MAC:") == TARGET_MAC)
        check(window.field("IP:") == "", f"typing {TARGET_NAME} fills the MAC, not the IP")
        check(window.field("Org.:") == vendor_of(TARGET_MAC), "and the vendor")
        SCREENS.shot("remembered-name-typed", window)
        window.key("Return")
        lines = wake.wait_lines("the wake-up datagram for the remembered MAC")
        window.wait_idle("Wake Up")
        check(window.status() == "OK" and len(lines) == 1
              and wake_packet_for(lines[0], TARGET_MAC),
              f"Enter: one 198-octet datagram for {TARGET_MAC} ({lines})")

        # A name only /etc/ethers knows fills its MAC the same way.
        window.key("alt+n", "ctrl+a")
        window.type(ETHERS_NAME)
        wait_for("the MAC from /etc/ethers", lambda: window.field("MAC:") == ETHERS_MAC)
        check(True, f"typing {ETHERS_NAME} fills {ETHERS_MAC} from /etc/ethers")
        window.key("Return")
        lines = wake.wait_lines("the wake-up datagram for the /etc/ethers MAC")
        window.wait_idle("Wake Up")
        check(window.status() == "OK" and len(lines) == 1
              and wake_packet_for(lines[0], ETHERS_MAC),
              f"Enter: one 198-octet datagram for {ETHERS_MAC} ({lines})")

        # The open list, most recently used first; Shift+Del forgets the
        # highlighted entry.
        window.key("alt+n")
        window.key("alt+Down")
        wait_for("the open list", lambda: len(list_entries(window)) >= 2)
        names = [name for name, _ in list_entries(window)]
        check(names[:2] == [ETHERS_NAME, TARGET_NAME],
              f"the open list: the woken names, most recently used first ({names})")
        SCREENS.shot("open-list")
        for _ in range(len(names) + 1):
            if (TARGET_NAME, True) in list_entries(window):
                break
            window.key("Down")
        check((TARGET_NAME, True) in list_entries(window), f"{TARGET_NAME} highlighted")
        SCREENS.shot("open-list-highlighted")
        window.key("shift+Delete")
        wait_for("the entry to go", lambda: TARGET_NAME not in
                 [name for name, _ in list_entries(window)])
        check(TARGET_NAME not in remembered_names(), "Shift+Del forgets it in computers.conf")
        SCREENS.shot("open-list-after-forget")
        window.key("Escape")
        window.key("alt+x")
        check(window.wait_exit() == 0, "second run: Alt+X exits")
    finally:
        window.kill()

    # Third run: the forgotten name is gone and fills nothing.
    window = Window()
    try:
        window.key("alt+n")
        window.key("alt+Down")
        wait_for("the open list", lambda: list_entries(window))
        names = [name for name, _ in list_entries(window)]
        check(TARGET_NAME not in names and ETHERS_NAME in names,
              f"after a restart {TARGET_NAME} is not listed ({names})")
        window.key("Escape")
        window.key("alt+n")
        window.type(TARGET_NAME)
        window.key("alt+i")  # the typing is done once the focus has moved on
        wait_for("the focus to move", lambda: window.focused_name() == ("text", "IP:"))
        check(window.field("MAC:") == "", f"typing {TARGET_NAME} fills no MAC any more")
        window.key("alt+x")
        check(window.wait_exit() == 0, "third run: Alt+X exits")
    finally:
        window.kill()
    check(not wake.new_lines(), "no stray wake-up datagrams")

    # A damaged file is moved aside, said so once, and kept as it was.
    damaged = b"00-1A-2B-3C-4D-5E - yesterday \x00 target.lan\n"
    with open(COMPUTERS, "wb") as computers:
        computers.write(damaged)
    window = Window(started=lambda status: ".damaged-" in status)
    try:
        status = window.status()
        moved = status[status.index(COMPUTERS):]
        with open(moved, "rb") as copy:
            check(copy.read() == damaged, f"the damaged file is kept unchanged at {moved}")
        check(not os.path.exists(COMPUTERS), "and nothing took its place yet")
        SCREENS.shot("damaged-file", window)
        window.key("alt+x")
        check(window.wait_exit() == 0, "damaged file: Alt+X exits")
    finally:
        window.kill()


# The hosts of the test LAN that answer ARP, as File > Scan Network lists
# them: address and MAC address. The client itself and 198.18.0.99 (no host)
# are not among them.
SCAN_HOSTS = {TARGET_IP: TARGET_MAC, "198.18.0.3": "02-00-5E-00-00-03",
              "198.18.0.254": "02-00-5E-00-00-FE"}
SCAN_COLUMNS = ["Name", "IP", "MAC", "Vendor", "Remembered", "Status"]

# A dark colour scheme as KDE Plasma writes it; Qt's own KDE theme reads it
# when the session says it is Plasma's, so the installed program is run as
# it is, with nothing of its own changed.
DARK_KDEGLOBALS = """[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241

[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252

[Colors:Tooltip]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241

[Colors:View]
BackgroundAlternate=35,38,41
BackgroundNormal=27,30,32
ForegroundLink=41,128,185
ForegroundNormal=239,240,241
ForegroundVisited=127,140,141

[Colors:Window]
BackgroundNormal=42,46,50
ForegroundNormal=239,240,241
"""


class SleepingDesktop:
    """The target sleeps until its wake-up datagram comes, then wakes as a
    Windows desktop: echo dropped, RDP (TCP 3389) open (tests/lan/sleeper.py)."""

    TABLE = "lanrouse_sleeper"

    def __init__(self):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lan",
                              "sleeper.py")
        self.namespace = os.environ["LANROUSE_NS_TARGET"]
        self.log = open(os.path.join(OUT, "target_sleeper.txt"), "w")
        self.process = subprocess.Popen(
            ["ip", "netns", "exec", self.namespace, "python3", "-u", script, TARGET_MAC,
             "--as", "windows"], stdout=self.log, stderr=subprocess.STDOUT)
        wait_for("the target to fall asleep", lambda: "ASLEEP" in open(self.log.name).read())

    def stop(self):
        self.process.kill()
        self.process.wait()
        self.log.close()
        # Its firewall outlives it.
        subprocess.run(["ip", "netns", "exec", self.namespace, "nft", "delete", "table", "inet",
                        self.TABLE], capture_output=True)


class ScanWindow:
    """File > Scan Network's window of a running program."""

    def __init__(self, window):
        self.window = window
        # Opened by its access keys: Alt+F, then N of "Scan Network...".
        window.key("alt+f")
        wait_for("the File menu", lambda: self._menu_item_showing("Scan Network..."))
        window.key("n")
        self.xid = wait_for("the scan window to appear", self._find_window)
        self.table = wait_for("the list of computers", self._find_table)

    def _menu_item_showing(self, name):
        for node in self.window._walk():
            if (node.getRole() == pyatspi.ROLE_MENU_ITEM and node.name == name
                    and node.getState().contains(pyatspi.STATE_SHOWING)):
                return True
        return False

    def key(self, *keys):
        """Keys typed into the scan window, which has the focus of its own."""
        xdotool("windowfocus", "--sync", self.xid)
        xdotool("key", "--clearmodifiers", *keys)

    def _find_window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.window.process.pid), "--name", "Scan Network"],
                               capture_output=True, text=True)
        ids = [xid for xid in found.stdout.split() if xid != self.window.xid]
        return ids[0] if ids else None

    def _find_table(self):
        for node in self.window._walk():
            if node.getRole() == pyatspi.ROLE_TABLE and node.name == "Computers found":
                return node
        return None

    def rows(self):
        """The list as a screen reader reads it: one {column: text} a row."""
        self.table.clear_cache()
        table = self.table.queryTable()
        columns = self.columns()
        rows = []
        for row in range(table.nRows):
            cells = [table.getAccessibleAt(row, column) for column in range(table.nColumns)]
            rows.append({column: cell.name if cell is not None else ""
                         for column, cell in zip(columns, cells)})
        return rows

    def columns(self):
        table = self.table.queryTable()
        return [table.getColumnHeader(column).name for column in range(table.nColumns)]

    def selected_rows(self):
        table = self.table.queryTable()
        return [row for row in range(table.nRows) if table.isRowSelected(row)]

    def found_label(self):
        for node in self.window._walk():
            if node.getRole() == pyatspi.ROLE_LABEL and node.name.startswith(
                    ("Scanning, computers found:", "Stopped, computers found:",
                     "Computers found:")):
                return node.name
        raise Failure("the scan window has no count of the computers found")

    def done(self):
        return self.found_label().startswith("Computers found:")

    def progress(self):
        for node in self.window._walk():
            if node.getRole() == pyatspi.ROLE_PROGRESS_BAR and node.name == "Addresses asked":
                value = node.queryValue()
                return value.currentValue, value.maximumValue
        raise Failure("the scan window has no progress bar named 'Addresses asked'")

    def lists_the_lan(self):
        listed = {row["IP"]: row["MAC"] for row in self.rows()}
        return all(listed.get(address) == mac for address, mac in SCAN_HOSTS.items())

    def wait_done(self):
        wait_for(f"the scan to end ({self.found_label()!r})", self.done)

    def showing(self):
        return self._find_window() is not None


def scenario_scan():
    # Light: open the scan window by keyboard; the hosts come in by
    # themselves, and nothing is remembered until asked.
    window = Window()
    try:
        scan = ScanWindow(window)
        SCREENS.shot("scan-running", scan)
        check(scan.columns() == SCAN_COLUMNS, f"the list's columns ({scan.columns()})")
        wait_for("the test LAN's hosts in the list", scan.lists_the_lan)
        rows = scan.rows()
        check(True, "the list holds the test LAN's hosts by IP and MAC address: "
              + ", ".join(f"{row['IP']} {row['MAC']} {row['Name']!r}" for row in rows))
        scan.wait_done()
        probed, total = scan.progress()
        check(total == 254 and probed == total,
              f"the progress bar ends at every address of 198.18.0.0/24 ({probed} of {total})")
        answering = [row for row in scan.rows() if row["Status"] != "not answering"]
        check(scan.found_label() == f"Computers found: {len(answering)}",
              f"the count reads {scan.found_label()!r}")
        check(not os.path.exists(COMPUTERS) or not remembered_names(),
              "a scan alone remembers nothing")
        addresses = [row["IP"] for row in scan.rows()]
        check(addresses == sorted(addresses, key=lambda a: tuple(map(int, a.split(".")))),
              f"sorted by address, as numbers ({addresses})")

        # The target's row chosen by keyboard, then Enter remembers it.
        target = addresses.index(TARGET_IP)
        scan.key("alt+m")
        scan.key("ctrl+Home")
        for _ in range(target):
            scan.key("Down")
        wait_for("the target's row to be selected", lambda: scan.selected_rows() == [target])
        check(True, f"the target's row ({target}) selected by keyboard")
        SCREENS.shot("scan-target-selected", scan)
        scan.key("Return")
        wait_for("the target to be remembered",
                 lambda: scan.rows()[target]["Remembered"] == "Yes")
        entries = wait_for("computers.conf to hold the target", lambda: [
            line.split(None, 3) for line in open(COMPUTERS, encoding="utf-8")
            if line.startswith(TARGET_MAC)] if os.path.exists(COMPUTERS) else None)
        check(len(entries) == 1 and entries[0][1] == TARGET_IP,
              f"Enter remembered {TARGET_MAC} at {TARGET_IP} in computers.conf ({entries})")
        others = [row["Remembered"] for index, row in enumerate(scan.rows()) if index != target]
        check(all(mark == "No" for mark in others),
              f"and no other computer ({others}, read as a screen reader reads the dash)")
        SCREENS.shot("scan-remembered", scan)

        # After the scan each computer found is asked once whether it is up.
        wait_for("the target's check after the scan",
                 lambda: scan.rows()[target]["Status"] == "up (echo)")
        check(True, "the scan's own check reads the target as 'up (echo)'")
        # Then the target sleeps, and Wake wakes it as a Windows desktop,
        # which drops echo: it is up by TCP 3389, as a screen reader reads.
        desktop = SleepingDesktop()
        try:
            scan.key("alt+w")
            status = wait_for("the wake-up to end", lambda: next(
                (s for s in [scan.rows()[target]["Status"]] if s.startswith(("Up ", "No "))),
                None))
            check(re.fullmatch(r"Up after [2-5] s \(TCP 3389\)", status) is not None,
                  f"Wake in the list ends {status!r}")
            SCREENS.shot("scan-woken", scan)
        finally:
            desktop.stop()

        # Escape closes the window.
        scan.key("Escape")
        wait_for("the scan window to close", lambda: not scan.showing())
        check(True, "Escape closes the scan window")
        window.key("alt+x")
        check(window.wait_exit() == 0, "Alt+X exits")
    finally:
        window.kill()

    # Dark: the same window under a dark colour scheme, during and after a
    # scan; the remembered target is marked from the start.
    config = os.environ["XDG_CONFIG_HOME"]
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "kdeglobals"), "w") as kdeglobals:
        kdeglobals.write(DARK_KDEGLOBALS)
    # A remembered computer that sleeps: listed after the scan, as not answering.
    with open(COMPUTERS, "a", encoding="utf-8") as computers:
        computers.write(f"{SLEEPER_MAC} {SLEEPER_IP} 2026-12-01T10:00:00Z {SLEEPER_NAME}\n")
    window = Window(environment={"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5",
                                 "KDE_FULL_SESSION": "true"})
    try:
        scan = ScanWindow(window)
        SCREENS.shot("scan-running-dark", scan)
        wait_for("the test LAN's hosts in the list", scan.lists_the_lan)
        scan.wait_done()
        marked = {row["IP"]: row["Remembered"] for row in scan.rows()}
        check(marked.get(TARGET_IP) == "Yes", f"the remembered target is marked ({marked})")
        sleeping = [row for row in scan.rows() if row["IP"] == SLEEPER_IP]
        check(len(sleeping) == 1 and sleeping[0]["Name"] == SLEEPER_NAME
              and sleeping[0]["Status"] == "not answering",
              f"the remembered computer that sleeps is listed as not answering ({sleeping})")
        scan.key("alt+m")
        scan.key("ctrl+Home")
        path = SCREENS.shot("scan-done-dark", scan)
        mean = float(subprocess.run(["convert", path, "-colorspace", "Gray", "-format",
                                     "%[fx:mean]", "info:"], check=True, capture_output=True,
                                    text=True).stdout)
        check(mean < 0.5, f"the scan window is dark under the dark scheme (mean grey {mean:.2f})")
        scan.key("Escape")
        wait_for("the scan window to close", lambda: not scan.showing())
        window.key("alt+x")
        check(window.wait_exit() == 0, "dark: Alt+X exits")
    finally:
        window.kill()


def main():
    scenario = {"session": scenario_session, "keyboard": scenario_keyboard,
                "computers": scenario_computers, "scan": scenario_scan}.get(
        sys.argv[1] if len(sys.argv) > 1 else "")
    if scenario is None:
        print("usage: drive_e2e.py session|keyboard|computers|scan", file=sys.stderr)
        return 2
    # The screen reader's side of the accessibility bus.
    registry = subprocess.Popen(["/usr/libexec/at-spi2-registryd"])
    try:
        scenario()
    except Failure as failure:
        print(f"FAIL {failure}", flush=True)
        try:
            SCREENS.shot("failure")
        except subprocess.CalledProcessError:
            pass
        return 1
    finally:
        registry.terminate()
        registry.wait()
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
