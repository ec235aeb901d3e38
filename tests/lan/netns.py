"""Sockets made in another network namespace of the test LAN."""
import ctypes
import os

CLONE_NEWNET = 0x40000000


def made_in_netns(name, make):
    """Calls make() inside the namespace NAME and returns its result; a socket
    made there stays there after this process returns to its own."""
    libc = ctypes.CDLL(None, use_errno=True)
    own = os.open("/proc/self/ns/net", os.O_RDONLY)
    other = os.open(f"/run/netns/{name}", os.O_RDONLY)
    try:
        if libc.setns(other, CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns to " + name)
        try:
            return make()
        finally:
            if libc.setns(own, CLONE_NEWNET) != 0:
                raise OSError(ctypes.get_errno(), "setns back")
    finally:
        os.close(own)
        os.close(other)
