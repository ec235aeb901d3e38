#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target under corpus/<target>/.

The seeds are the worked examples of the address, command-line and vendor
list formats, the NetBIOS datagrams of tests/fixtures/netbios (and the
node-status answer captured from nmbd in the test LAN), the multicast DNS
answers of tests/fixtures/mdns, the ARP packets of tests/fixtures/arp, and
echo replies written by hand, each with the
leading control octets its target reads first. Inputs that once broke a
target are kept beside them as corpus/<target>/finding-*.
"""
import hashlib
import pathlib

here = pathlib.Path(__file__).resolve().parent
corpus = here / "corpus"
netbios = here.parent / "fixtures" / "netbios"
arp = here.parent / "fixtures" / "arp"
mdns = here.parent / "fixtures" / "mdns"


def seed(target, data):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    name = "seed-" + hashlib.sha1(data).hexdigest()[:16]
    (folder / name).write_bytes(data)


for text in [b"00-1A-2B-3C-4D-5E", b"ac:de:48:01:02:03", b"AC DE 48 01 02 03",
             b"00-1A-2B-3C-4D", b"00-1A-2B-3C-4D-5", b"00-1A-2B-3C-4D-5E-6F",
             b"0G-1A-2B-3C-4D-5E", b"00_1A-2B-3C-4D-5E", b""]:
    seed("fuzz_mac", b"\x00" + text)
seed("fuzz_mac", b"\xf2  00-1A-2B-3C-4D-5E")

for text in ["198.18.0.2", " 192.168.1.10", "255.255.255.255", "0.0.0.0", "256.1.1.1",
             "1.2.3", "1.2.3.4.5", "01.002.0003.4", "1.2.3.4 ", "10.0.0.1x", "2550.1.1.1"]:
    seed("fuzz_ip", b"\x00" + text.encode())
    seed("fuzz_ip", b"\x80" + text.encode("utf-16-le"))
seed("fuzz_ip", b"\x80" + "１.2.3.4".encode("utf-16-le"))
seed("fuzz_ip", b"\x73abc1.2.3.4")


example = (b"AC-DE-48   (hex)\t\tEXAMPLE NETWORKS LTD.\n"
           b"ACDE48     (base 16)\t\tEXAMPLE NETWORKS LTD.\n"
           b"\t\t\t\t12 SAMPLE STREET\n\t\t\t\tSPRINGFIELD\n\t\t\t\tUS\n\n")
seed("fuzz_oui", b"\x00" + example)
seed("fuzz_oui", b"\x00" + example.replace(b"\n", b"\r\n"))
seed("fuzz_oui", b"\x00" + example[:-1] + b"00-00-10   (hex)\t\tSECOND\n\t\tLINE  TWO\n")
seed("fuzz_oui", b"\x00" + b"ac-de-48 (hex)\n\t\tX\n\nAC-DE-48 ACME\n\nAC:DE:48 (hex) Y\n")
seed("fuzz_oui", b"\x00A\r\rB\rC\r\nD\r")
# A CR LF pair split by the first fill boundary, and a lone CR on it.
seed("fuzz_oui", b"\x01\r\nAC-DE-48   (hex)\t\tSPLIT\n\t\tADDR\n")
seed("fuzz_oui", b"\x01\rXAC-DE-48   (hex)\t\tSPLIT\n")
# The same on the end of the reader's first read.
seed("fuzz_oui", b"\x03\r\nAC-DE-48   (hex)\t\tSPLIT\n\t\tADDR\n")
seed("fuzz_oui", b"\x03\rXAC-DE-48   (hex)\t\tSPLIT\n")
# The block lists: an MA-M, an MA-S and an IAB entry, and ranges that name no block.
seed("fuzz_oui", b"\x00FC-D2-B6   (hex)\t\tUniver S.p.A.\r\nE00000-EFFFFF     (base 16)\t\tUniver\r\n"
                 b"\t\t\t\tVia Eraclito 31\r\n\r\n70-B3-D5   (hex)\t\tTELEPLATFORMS\n"
                 b"F2F000-F2FFFF     (base 16)\t\tTELEPLATFORMS\n\t\t\t\tRU\n\n"
                 b"00-50-C2                      (hex)                         DEUTA    \n"
                 b"7D5000-7D5FFF                 (base 16)                     DEUTA    \n"
                 b"                                                            DE       \n\n")
seed("fuzz_oui", b"\x00AC-DE-48 (hex) Odd\n100000-2FFFFF (base 16)\nd00000-dfffff X\n\n"
                 b"AC-DE-48 (hex) Late\n\tStreet\n001000-001FFF\t(base 16)\n")

for fixture in sorted(netbios.glob("*.bin")):
    data = fixture.read_bytes()
    seed("fuzz_netbios", b"\x00" + data)
    seed("fuzz_netbios", b"\xcc" + data)  # from offset 12, the RR_NAME
    # As received from the target's port 137, then from elsewhere.
    seed("fuzz_nodestatus", bytes([198, 18, 0, 2, 0, 137]) + data)
seed("fuzz_nodestatus", bytes([198, 18, 0, 2, 0, 138]) + (netbios / "names3_ok.bin").read_bytes())
seed("fuzz_nodestatus", bytes([198, 18, 0, 3, 0, 137]) + (netbios / "names3_ok.bin").read_bytes())

nmbd = here / "nmbd_node_status.bin"
if nmbd.exists():
    data = nmbd.read_bytes()
    seed("fuzz_netbios", b"\x00" + data)
    seed("fuzz_nodestatus", bytes([198, 18, 0, 2, 0, 137]) + data)

# Answers to the reverse-name query for 198.18.0.10 with ID 0x1234.
for fixture in sorted(mdns.glob("*.bin")):
    seed("fuzz_mdns", bytes([198, 18, 0, 10, 0x12, 0x34]) + fixture.read_bytes())

for fixture in sorted(arp.glob("*.bin")):
    seed("fuzz_arp", fixture.read_bytes())

# Echo replies and quoted requests for a request with sequence number 7 and
# five data octets, from a ping socket (control 0) and a raw socket (1).
for control, datagram in [
        (0, "00001742beef00076162636465"),  # a ping socket's reply
        (0, "00001642beef00076162636466"),  # altered data
        (0, "08000f42beef00076162636465"),  # our request, as an error quotes it
        (1, "45000021000040004001aeb4c6120002c61200010000c3fd123400076162636465"),
        (1, "46000025000040003f01acafc6120002c6120001010101000000c3fd123400076162636465"),
        (1, "45000021000040004001aeb4c6120002c612000100009310432100076162636465"),
        (1, "0800bbfd12340007"),  # our request's header, quote cut after it
]:
    seed("fuzz_icmp", bytes([control, 0, 7, 5]) + bytes.fromhex(datagram))

# Names from elsewhere, each kind of character that may not stand raw in one,
# as UTF-8 (control octet 0) and as UTF-16 code units (1).
for text in ["nas-01", "Büro Zoë", "Jose\u0301", "a\u0301\u0301\u0301\u0301b",
             "Z\u0351\u036b\u0343\u036a\u0302\u036b\u033d", "\u4e8b\u52d9\u6240", "pc\U0001f5a5",
             "invoice\u202eexe", "nas\u2028OK", "nas\u200b", "\ufeffnas", "nas\u009b31m",
             "\x1b]0;x\x07", "nas\U000e0001\U000e0061", "a\u2066b\u2069", ""]:
    seed("fuzz_names", b"\x00" + text.encode())
    seed("fuzz_names", b"\x01" + text.encode("utf-16-le"))
seed("fuzz_names", b"\x01a\x00\x3d\xd8b\x00")  # an unpaired high surrogate
seed("fuzz_names", b"\x01\x00\xdc\x3d\xd8")  # a low surrogate, then a high one at the end
