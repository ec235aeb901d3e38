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
</context>
</TS>
