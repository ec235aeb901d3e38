<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>for Linux</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version 1.0.1 (2003-01-12)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close About Dialog</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ActionController</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DNS Lookup Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC Address not Specified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect MAC Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote Name not Specified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolving...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending ARP Request...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC Address not Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking ARP Table...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect MAC Address Length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending NBTStat Query...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pinging...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reply from %1: bytes=%2 time=%3ms TTL=%4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Action Canceled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Reply after %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Network Interface can Broadcast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Network Interface %1 that can Broadcast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for an Answer...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up after %1 s (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Reply after %1 s: another device (%2) answers at %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect Relay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Relay can be Used Here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waking Up through %1...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>No command given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 needs %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--interface needs a name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--port must be 1 to 65535.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--count must be 1 to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--interval must be 0 to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--wait must be 1 to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--no-arp with --no-nbtstat leaves no way to find the MAC address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no network: give ADDRESS/PREFIX, for example 192.168.1.0/24.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--timeout must be 1 to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wake a computer by its MAC address or name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send a wake-up datagram to TARGET: a MAC address, or the name of a remembered
computer, of an /etc/ethers entry or of a computer the system resolves (whose
MAC address is then found as getmac finds it). By default one 198-octet
datagram to 255.255.255.255, UDP port 9, as the window&apos;s Wake Up sends.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>find a computer&apos;s MAC address and vendor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find the MAC address of HOST (a name or an IPv4 address) by ARP, then by a
NetBIOS node-status query, and remember the computer. Prints the MAC address
and its vendor. A name the system cannot resolve that a remembered computer
has (a NetBIOS name a scan found) is asked at its last address.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  --no-arp            do not ask by ARP
  --no-nbtstat        do not send the NetBIOS node-status query
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>send one echo request and show the reply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send one ICMP echo request to HOST and print the reply. A name the system
cannot resolve that a remembered computer has is pinged at its last address.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>show the vendor of a MAC address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the organization a MAC address was assigned to and its postal address,
or &quot;unknown&quot;.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>list the remembered computers and /etc/ethers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>find the computers on this computer&apos;s networks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask every address of this computer&apos;s networks by ARP (of ADDRESS/PREFIX alone
when it is given, which must lie on one of them, /16 or smaller) and print
each computer that answers as soon as its name is known, one a line:
address, MAC address, vendor and name, separated by tabs (&quot;-&quot; when there is
none). Remembered computers that did not answer follow, marked
&quot;not answering&quot;.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  --interface NAME    scan the networks of the interface NAME only
  --remember          remember each computer that answers, under its name
                      (else its address), as getmac does
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tell whether computers are up, without waking them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask each TARGET (a name, an IPv4 address or a MAC address; none: every
remembered computer) at once whether it is up: by an echo request, a TCP
connection attempt to common ports and a NetBIOS node-status query, once a
second. One line each, in the order asked: name, address and &quot;up (TCP 445)&quot;,
&quot;no reply&quot;, &quot;another device (MAC) answers&quot; or &quot;unknown address&quot;. On this
computer&apos;s networks only an answer from the computer&apos;s own MAC address counts.
Exit status 0 when every computer is up, 3 when any is not.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  --timeout SECONDS   how long each computer is waited for, 1 to 60
                      (default 2)
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: lanrouse [COMMAND ARGUMENT [OPTIONS]]
Wake computers on the local network, find their MAC addresses and ping them.
With no command the window starts.

Commands:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Options:
  -h, --help      this help; with a command, that command&apos;s options
  -v, --version   the program&apos;s version
  --json          print each result as one JSON object on a line

Exit status: 0 success, 1 the action failed, 2 usage error,
3 wake --wait gave up, 130 interrupted (Ctrl+C).
See lanrouse(1) for examples.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: lanrouse %1 [OPTIONS]
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Options:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  --json              print each computer, then the result, as one JSON object
                      on a line
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  --json              print the result as one JSON object
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  -h, --help          this help
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  --ip ADDRESS        send to ADDRESS instead of 255.255.255.255; the broadcast
                      address of one of this computer&apos;s networks is allowed
  --interface NAME    send out of the interface NAME only (default: out of
                      every interface that can broadcast)
  --port N            UDP port, 1 to 65535 (default 9; 7 is also common)
  --count N           send N datagrams, 1 to 100 (default 1)
  --interval MS       milliseconds between them, 0 to 60000 (default 100)
  --wait SECONDS      then wait until the computer answers, 1 to 3600 seconds:
                      an echo request, TCP connection attempts and a NetBIOS
                      query once a second (to its --ip, remembered address or
                      name); on this computer&apos;s networks only its own MAC
                      address counts
  --via DESTINATION   send from another computer on its network, whose lanrouse
                      is run by ssh (user@host, a Host of ~/.ssh/config or
                      host:port); by default a remembered computer&apos;s relay
  --local             send from this computer, not through a remembered relay
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the remembered computers and the /etc/ethers entries: name, MAC
address, last IP address and when it was last used, and the relay of
those woken through one.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>remember a computer, and the relay that wakes it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remember the computer NAME with its MAC address, and with --via its relay:
another computer on its network, reached by ssh without a password, whose
lanrouse wakes it (lanrouse wake NAME then goes through it). A computer
remembered before is changed: without --ip its address is kept, without
--via it has no relay.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  --ip ADDRESS        its IPv4 address
  --via DESTINATION   its relay: user@host, a Host of ~/.ssh/config or
                      host:port, the user optional (user@host:port)
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>forget a remembered computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget the remembered computer NAME. /etc/ethers entries cannot be forgotten.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: lanrouse [wake TARGET | getmac HOST | ping HOST | vendor MAC | list | remember NAME MAC | forget NAME | scan [ADDRESS/PREFIX] | status [TARGET...]] [OPTIONS] (see lanrouse --help)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--via and --local exclude each other.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--via and --interface exclude each other: the relay chooses its interfaces.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandRunner</name>
    <message>
        <source>No computer is known as &apos;%1&apos;: give its MAC address, or find it first with lanrouse getmac.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--wait needs the computer&apos;s own address: add --ip with its address, or wake it by the name of a remembered computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: sent to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: sent to %2 on %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No network scan in this program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No status check in this program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not save %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be remembered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No MAC address found for &apos;%1&apos; (%2): %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is an /etc/ethers entry: /etc/ethers entries cannot be forgotten</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No remembered computer is named &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forgot %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remembered %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remembered %1 (%2) at %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remembered %1 (%2) through %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remembered %1 (%2) at %3 through %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is woken through %2: add --local to send from this computer by --interface.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: sent to %2 through %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: sent to %2 on %3 through %4</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ComputerInput</name>
    <message>
        <source>&apos;%1&apos; is no relay: give an ssh destination, for example user@host or host:port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be remembered: a name is 1 to %2 characters, without control characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be remembered: it holds characters that could hide what it says.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; reads as an address, not a name: give the computer a name of its own.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ComputerStore</name>
    <message>
        <source>Damaged list of computers (%1) moved to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Damaged list of computers (%1) left unchanged: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read line %1 of %2 (%3); it is kept as it is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another program keeps it locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read line %1 of %2 (%3), nor %4 more; they are kept as they are</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1 of %2 has the name of line %3; it is kept as it is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1 of %2 has the name of line %3, and %4 more repeat a name; they are kept as they are</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a regular file: not read and not written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>owned by another user: not read and not written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a regular file: not read and not written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 belongs to another user: not read and not written</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ComputersDialog</name>
    <message>
        <source>Computers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Relay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remembered computers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name, MAC address, IP address and relay of each remembered computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Computers:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Name the Computer is Remembered by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The MAC Address of the Computer&apos;s Network Adapter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Computer&apos;s IP Address (empty: the one remembered is kept)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ssh destination ([user@]host[:port]) of a computer on the same network that wakes this one (empty: woken from here)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;MAC:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;IP Address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Relay:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Why the computer was not saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remember the Computer as the Fields Describe it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Forget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget the Selected Computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EchoStatus</name>
    <message>
        <source>Destination network unreachable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destination host unreachable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destination protocol unreachable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destination port unreachable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No resources</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Packet too big</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Request timed out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bad route</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TTL expired in transit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TTL expired in reassembly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameter problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source quench</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bad Destination</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General failure</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>File</name>
    <message>
        <source>Cannot open file %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit the Program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display About Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wake Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wake Up Remote Computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Get MAC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get MAC Address of Remote Computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping Remote Computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stops Current Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use &amp;ARP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Address Resolution Protocol (ARP) to get MAC Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use N&amp;BTStat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use NetBIOS Status Query to get MAC Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remo&amp;te</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote Computer Name or IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote Computer IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote Computer Network Adapter MAC Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Organization Owning Remote Computer Network Adapter MAC Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Organization Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;IP:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;MAC:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Org.:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addr.:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading OUI&apos;s...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loaded %1 OUI&apos;s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vendor lists: none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Forget Computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the Remote Computer from the List of Known Computers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sca&amp;n Network...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find the Computers on this Computer&apos;s Networks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Computers...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the Remembered Computers and their Relays</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (through %2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NameComboBox</name>
    <message>
        <source>Woken through %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NetworkScan</name>
    <message>
        <source>Some addresses could not be asked: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>ARP replies that answered no request of this scan, ignored: %n</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>NetBIOS and multicast DNS names cannot be asked: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Hosts whose name the system&apos;s resolver had not given within %1 s: %n</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Names that held characters that could hide what they say, not used: %n</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (%2) is not remembered: %3 answered for the same address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not remembered: no one computer has that MAC address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is remembered as %2; its name on the network is %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is remembered as %2: %3 is another computer&apos;s name</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 (%2) is not remembered: it sends ARP replies nobody asked for (%n in this scan)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>NodeStatusReply</name>
    <message>
        <source>Incorrect Replaying Port: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect Replaying Address: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error Decoding NSP Header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid NSP Header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error Decoding RR_NAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect RR_NAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error Decoding Question Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect Question Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error Decoding Question Class</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect Question Class</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error decoding $00000000</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error decoding RDLENGTH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error decoding NUM_NAMES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error decoding STATISTICS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC Address not Available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScanDialog</name>
    <message>
        <source>Scan Network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What the scan has to say about the networks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Computers found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name, IP address, MAC address, vendor, whether remembered, and status of each computer the scan found. Enter remembers the selected computers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Co&amp;mputers:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%v of %m addresses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addresses asked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How many of the networks&apos; addresses the scan has asked so far</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How many computers answered the scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Remember</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remember the Selected Computers by Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Wake</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wake the Selected Computer and Wait until it Answers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop the Scan and Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanning, computers found: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped, computers found: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Computers found: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop the Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan the Networks Again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waking… %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>up (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>answers ARP only</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScanRange</name>
    <message>
        <source>%1 is too large to scan: a network of /%2 or smaller can be scanned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No interface %1 that can broadcast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not on a network of this computer: a network behind a router cannot be scanned by ARP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 on %2 is too large to scan (shorter than /%3): skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No network to scan: no interface that can broadcast has an IPv4 address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No network to scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 on %2 holds this computer&apos;s address alone: nothing to ask</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScanResultModel</name>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not answering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vendor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remembered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>checking…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>address conflict</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address conflict: %1 answered for this address too</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sends ARP replies nobody asked for</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Sends ARP replies nobody asked for (%n in this scan): the mark of ARP poisoning</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Socket</name>
    <message>
        <source>Cannot open the ping socket (%1): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot set %1 on the ping socket: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot resolve %1 &apos;%2&apos;: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send failed: the socket is not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping not Permitted: as root, allow ping sockets with sysctl -w net.ipv4.ping_group_range=&quot;0 2147483647&quot;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusCommand</name>
    <message>
        <source>every computer is up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not every computer is up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No computer is known as &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no computer is remembered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>up (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another device (%1) answers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no reply</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>&apos;%1&apos;: name not resolved within %n s</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SystemError</name>
    <message>
        <source>Error #%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TableVendorLookup</name>
    <message>
        <source>Multicast address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locally administered address</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpAnswer</name>
    <message>
        <source>echo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TCP %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NetBIOS</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VendorLists</name>
    <message>
        <source>Vendor lists: none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vendor lists of %1:
MA-L %2, MA-M %3, MA-S %4, IAB %5</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WakeRelay</name>
    <message>
        <source>relay %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ssh failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>lanrouse is not installed on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no answer from lanrouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ssh is not installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not an ssh destination</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lanrouse said OK but ssh was ended by a signal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lanrouse said OK but ended with status %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lanrouse said OK but gave exit status %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lanrouse said it failed but its exit status is 0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lanrouse gave exit status %1 but ended with status %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lanrouse waited, but no wait was asked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lanrouse reported a wait longer than the %1 s asked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lanrouse said OK but did not wait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lanrouse waited for a wake it did not send</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no answer within %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lanrouse&apos;s exit status is not a whole number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lanrouse gave exit status %1, which lanrouse never gives</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lanrouse&apos;s status is more than one line</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
