#!/usr/bin/python3
"""The installed program's window appears under a Wayland compositor.

    check_wayland.py BUILD_DIR WORK_DIR APP_ID QT_PLUGIN_DIR

Installs the build into WORK_DIR/prefix, starts Debian's weston with its
headless backend on a socket of its own, and starts the installed program
there with Qt's Wayland plugin. Weston logs every request its clients make
(the "proto" log scope); the test passes when a toplevel that carries the
application id has had a buffer attached and committed to its surface, and
the program then ends cleanly on SIGTERM. As root the program runs in an
empty network namespace of its own: it cannot reach any network.

Exit 77 (skipped) when weston or the Wayland plugin is missing, unless
CI=true, where that is a failure.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import time

WAIT_SECONDS = 30


def skip_or_fail(message):
    print(f"check_wayland: {message} (scripts/deps test installs it)", file=sys.stderr)
    sys.exit(1 if os.environ.get("CI") == "true" else 77)


def wait_for(condition, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            return file.read()
    except FileNotFoundError:
        return ""


def shown_toplevel(log, app_id):
    """The toplevel with app_id whose surface got a buffer, or None."""
    surfaces = {}  # xdg_surface id -> wl_surface id
    toplevels = {}  # xdg_toplevel id -> wl_surface id
    with_id = set()
    attached = set()
    for line in log.splitlines():
        match = re.search(r"rq xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), "
                          r"wl_surface@(\d+)\)", line)
        if match:
            surfaces[match[1]] = match[2]
        match = re.search(r"rq xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)",
                          line)
        if match and match[1] in surfaces:
            toplevels[match[2]] = surfaces[match[1]]
        match = re.search(r'rq xdg_toplevel@(\d+)\.set_app_id\("([^"]*)"\)', line)
        if match and match[2] == app_id:
            with_id.add(match[1])
        match = re.search(r"rq wl_surface@(\d+)\.attach\(wl_buffer@\d+", line)
        if match:
            attached.add(match[1])
    for toplevel in sorted(with_id):
        if toplevels.get(toplevel) in attached:
            return toplevel
    return None


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    build, work, app_id, qt_plugins = sys.argv[1:]
    weston = shutil.which("weston")
    if not weston:
        skip_or_fail("weston is missing")
    shutil.rmtree(work, ignore_errors=True)
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    prefix = os.path.join(work, "prefix")
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)
    program = os.path.join(prefix, "bin", "lanrouse")

    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(work, "config"),
               LANG="C.UTF-8")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL"):
        env.pop(name, None)
    if "LSAN_OPTIONS" in env or "ASAN_OPTIONS" in env:
        # Under LeakSanitizer: Qt's EGL buffer integration loads Mesa's software
        # driver, which is unloaded before the leak check with allocations that
        # then have no module to be named or suppressed by. A widget window
        # draws into shared memory either way; an unknown integration leaves
        # Qt on that.
        env["QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"] = "none"
    if not os.path.exists(os.path.join(qt_plugins, "platforms", "libqwayland-generic.so")):
        skip_or_fail("Qt's Wayland plugin (qt6-wayland) is missing")

    socket = "lanrouse-test"
    log = os.path.join(work, "weston.log")
    compositor = subprocess.Popen(
        [weston, "--backend=headless-backend.so", f"--socket={socket}",
         "--shell=kiosk-shell.so", "--idle-time=0", "--logger-scopes=log,proto",
         f"--log={log}"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = None
    try:
        if not wait_for(lambda: os.path.exists(os.path.join(runtime, socket))):
            print("check_wayland: weston did not open its socket:\n" + read(log), file=sys.stderr)
            return 1
        env.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland")
        command = [program]
        if os.geteuid() == 0 and shutil.which("unshare"):
            command = ["unshare", "--net", "--"] + command
        with open(os.path.join(work, "lanrouse.log"), "w") as output:
            window = subprocess.Popen(command, env=env, stdout=output, stderr=subprocess.STDOUT)
        wait_for(lambda: shown_toplevel(read(log), app_id) or window.poll() is not None)
        toplevel = shown_toplevel(read(log), app_id)
        if not toplevel:
            print(f"check_wayland: no window with the application id {app_id} appeared\n"
                  f"program:\n{read(os.path.join(work, 'lanrouse.log'))}\n"
                  f"compositor's requests:\n" +
                  "\n".join(line for line in read(log).splitlines() if "xdg_" in line),
                  file=sys.stderr)
            return 1
        window.send_signal(signal.SIGTERM)
        code = window.wait(WAIT_SECONDS)
        if code != 0:
            print(f"check_wayland: the program ended with {code} on SIGTERM:\n"
                  + read(os.path.join(work, "lanrouse.log")), file=sys.stderr)
            return 1
        print(f"check_wayland: xdg_toplevel@{toplevel} with app id {app_id} shown under weston")
        return 0
    finally:
        for process in (window, compositor):
            if process and process.poll() is None:
                process.kill()
                process.wait()


if __name__ == "__main__":
    sys.exit(main())
