<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>for Linux</source>
        <translation>für Linux</translation>
    </message>
    <message>
        <source>Version 1.0.1 (2003-01-12)</source>
        <translation>Version 1.0.1 (12.01.2003)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Close About Dialog</source>
        <translation>Info-Fenster schließen</translation>
    </message>
</context>
<context>
    <name>ActionController</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Time Out</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>DNS Lookup Failed</source>
        <translation>DNS-Abfrage fehlgeschlagen</translation>
    </message>
    <message>
        <source>MAC Address not Specified</source>
        <translation>MAC-Adresse nicht angegeben</translation>
    </message>
    <message>
        <source>Incorrect MAC Address</source>
        <translation>Ungültige MAC-Adresse</translation>
    </message>
    <message>
        <source>Incorrect IP Address</source>
        <translation>Ungültige IP-Adresse</translation>
    </message>
    <message>
        <source>Remote Name not Specified</source>
        <translation>Rechnername nicht angegeben</translation>
    </message>
    <message>
        <source>Resolving...</source>
        <translation>Name wird aufgelöst...</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Sending ARP Request...</source>
        <translation>ARP-Anfrage wird gesendet...</translation>
    </message>
    <message>
        <source>MAC Address not Available</source>
        <translation>MAC-Adresse nicht verfügbar</translation>
    </message>
    <message>
        <source>Checking ARP Table...</source>
        <translation>ARP-Tabelle wird geprüft...</translation>
    </message>
    <message>
        <source>Incorrect MAC Address Length</source>
        <translation>Ungültige Länge der MAC-Adresse</translation>
    </message>
    <message>
        <source>Sending NBTStat Query...</source>
        <translation>NBTStat-Abfrage wird gesendet...</translation>
    </message>
    <message>
        <source>Pinging...</source>
        <translation>Ping läuft...</translation>
    </message>
    <message>
        <source>Reply from %1: bytes=%2 time=%3ms TTL=%4</source>
        <translation>Antwort von %1: Bytes=%2 Zeit=%3ms TTL=%4</translation>
    </message>
    <message>
        <source>Action Canceled</source>
        <translation>Aktion abgebrochen</translation>
    </message>
    <message>
        <source>No Reply after %1 s</source>
        <translation>Keine Antwort nach %1 s</translation>
    </message>
    <message>
        <source>No Network Interface can Broadcast</source>
        <translation>Keine Netzwerkschnittstelle kann Broadcasts senden</translation>
    </message>
    <message>
        <source>No Network Interface %1 that can Broadcast</source>
        <translation>Keine Netzwerkschnittstelle %1, die Broadcasts senden kann</translation>
    </message>
    <message>
        <source>Waiting for an Answer...</source>
        <translation>Warte auf Antwort...</translation>
    </message>
    <message>
        <source>Up after %1 s (%2)</source>
        <translation>Nach %1 s erreichbar (%2)</translation>
    </message>
    <message>
        <source>No Reply after %1 s: another device (%2) answers at %3</source>
        <translation>Keine Antwort nach %1 s: ein anderes Gerät (%2) antwortet unter %3</translation>
    </message>
    <message>
        <source>Incorrect Relay</source>
        <translation>Falsches Relais</translation>
    </message>
    <message>
        <source>No Relay can be Used Here</source>
        <translation>Hier kann kein Relais benutzt werden</translation>
    </message>
    <message>
        <source>Waking Up through %1...</source>
        <translation>Wecken über %1...</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>No command given.</source>
        <translation>Kein Befehl angegeben.</translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;.</source>
        <translation>Unbekannter Befehl &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>%1 needs %2.</source>
        <translation>%1 braucht %2.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>--interface needs a name.</source>
        <translation>--interface braucht einen Namen.</translation>
    </message>
    <message>
        <source>--port must be 1 to 65535.</source>
        <translation>--port muss zwischen 1 und 65535 liegen.</translation>
    </message>
    <message>
        <source>--count must be 1 to %1.</source>
        <translation>--count muss zwischen 1 und %1 liegen.</translation>
    </message>
    <message>
        <source>--interval must be 0 to %1.</source>
        <translation>--interval muss zwischen 0 und %1 liegen.</translation>
    </message>
    <message>
        <source>--wait must be 1 to %1.</source>
        <translation>--wait muss zwischen 1 und %1 liegen.</translation>
    </message>
    <message>
        <source>--no-arp with --no-nbtstat leaves no way to find the MAC address.</source>
        <translation>--no-arp mit --no-nbtstat lässt keinen Weg, die MAC-Adresse zu finden.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no network: give ADDRESS/PREFIX, for example 192.168.1.0/24.</source>
        <translation>&apos;%1&apos; ist kein Netzwerk: geben Sie ADRESSE/PRÄFIX an, zum Beispiel 192.168.1.0/24.</translation>
    </message>
    <message>
        <source>--timeout must be 1 to %1.</source>
        <translation>--timeout muss zwischen 1 und %1 liegen.</translation>
    </message>
    <message>
        <source>wake a computer by its MAC address or name</source>
        <translation>einen Computer per MAC-Adresse oder Name wecken</translation>
    </message>
    <message>
        <source>Send a wake-up datagram to TARGET: a MAC address, or the name of a remembered
computer, of an /etc/ethers entry or of a computer the system resolves (whose
MAC address is then found as getmac finds it). By default one 198-octet
datagram to 255.255.255.255, UDP port 9, as the window&apos;s Wake Up sends.
</source>
        <translation>Ein Weckdatagramm an TARGET senden: eine MAC-Adresse oder den Namen eines
gemerkten Computers, eines Eintrags in /etc/ethers oder eines Computers, den das
System auflöst (dessen MAC-Adresse dann gefunden wird, wie getmac sie findet).
Vorgabe: ein Datagramm von 198 Oktetten an 255.255.255.255, UDP-Port 9, wie es
&quot;Aufwecken&quot; im Fenster sendet.
</translation>
    </message>
    <message>
        <source>find a computer&apos;s MAC address and vendor</source>
        <translation>MAC-Adresse und Hersteller eines Computers finden</translation>
    </message>
    <message>
        <source>Find the MAC address of HOST (a name or an IPv4 address) by ARP, then by a
NetBIOS node-status query, and remember the computer. Prints the MAC address
and its vendor. A name the system cannot resolve that a remembered computer
has (a NetBIOS name a scan found) is asked at its last address.
</source>
        <translation>Die MAC-Adresse von HOST (ein Name oder eine IPv4-Adresse) über ARP, dann über
eine NetBIOS-Statusanfrage finden und den Computer merken. Gibt die MAC-Adresse
und ihren Hersteller aus. Ein Name, den das System nicht auflösen kann, den aber
ein gemerkter Computer hat (ein NetBIOS-Name, den ein Scan fand), wird an dessen
letzter Adresse gefragt.
</translation>
    </message>
    <message>
        <source>  --no-arp            do not ask by ARP
  --no-nbtstat        do not send the NetBIOS node-status query
</source>
        <translation>  --no-arp            nicht über ARP fragen
  --no-nbtstat        keine NetBIOS-Statusanfrage senden
</translation>
    </message>
    <message>
        <source>send one echo request and show the reply</source>
        <translation>eine Echo-Anfrage senden und die Antwort zeigen</translation>
    </message>
    <message>
        <source>Send one ICMP echo request to HOST and print the reply. A name the system
cannot resolve that a remembered computer has is pinged at its last address.
</source>
        <translation>Eine ICMP-Echo-Anfrage an HOST senden und die Antwort ausgeben. Ein Name, den
das System nicht auflösen kann, den aber ein gemerkter Computer hat, wird an
dessen letzter Adresse angepingt.
</translation>
    </message>
    <message>
        <source>show the vendor of a MAC address</source>
        <translation>den Hersteller einer MAC-Adresse zeigen</translation>
    </message>
    <message>
        <source>Print the organization a MAC address was assigned to and its postal address,
or &quot;unknown&quot;.
</source>
        <translation>Die Organisation, der eine MAC-Adresse zugeteilt wurde, und ihre Postanschrift
ausgeben, oder &quot;unbekannt&quot;.
</translation>
    </message>
    <message>
        <source>list the remembered computers and /etc/ethers</source>
        <translation>die gemerkten Computer und /etc/ethers auflisten</translation>
    </message>
    <message>
        <source>find the computers on this computer&apos;s networks</source>
        <translation>die Computer in den Netzen dieses Computers finden</translation>
    </message>
    <message>
        <source>Ask every address of this computer&apos;s networks by ARP (of ADDRESS/PREFIX alone
when it is given, which must lie on one of them, /16 or smaller) and print
each computer that answers as soon as its name is known, one a line:
address, MAC address, vendor and name, separated by tabs (&quot;-&quot; when there is
none). Remembered computers that did not answer follow, marked
&quot;not answering&quot;.
</source>
        <translation>Jede Adresse der Netze dieses Computers über ARP fragen (nur die von
ADDRESS/PREFIX, wenn es angegeben ist; es muss in einem davon liegen, /16 oder
kleiner) und jeden antwortenden Computer ausgeben, sobald sein Name bekannt ist,
einen je Zeile: Adresse, MAC-Adresse, Hersteller und Name, durch Tabulatoren
getrennt (&quot;-&quot;, wenn es keinen gibt). Gemerkte Computer, die nicht antworteten,
folgen, markiert mit &quot;not answering&quot;.
</translation>
    </message>
    <message>
        <source>  --interface NAME    scan the networks of the interface NAME only
  --remember          remember each computer that answers, under its name
                      (else its address), as getmac does
</source>
        <translation>  --interface NAME    nur die Netze der Schnittstelle NAME durchsuchen
  --remember          jeden antwortenden Computer unter seinem Namen (sonst
                      seiner Adresse) merken, wie getmac es tut
</translation>
    </message>
    <message>
        <source>tell whether computers are up, without waking them</source>
        <translation>sagen, ob Computer erreichbar sind, ohne sie zu wecken</translation>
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
        <translation>Jedes TARGET (ein Name, eine IPv4-Adresse oder eine MAC-Adresse; keines: jeden
gemerkten Computer) zugleich fragen, ob es erreichbar ist: über eine
Echo-Anfrage, einen TCP-Verbindungsversuch zu üblichen Ports und eine
NetBIOS-Statusanfrage, einmal je Sekunde. Eine Zeile je Computer, in der
gefragten Reihenfolge: Name, Adresse und &quot;erreichbar (TCP 445)&quot;, &quot;keine
Antwort&quot;, &quot;ein anderes Gerät (MAC) antwortet&quot; oder &quot;Adresse unbekannt&quot;. In den
Netzen dieses Computers zählt nur eine Antwort von der eigenen MAC-Adresse des
Computers. Rückgabewert 0, wenn jeder Computer erreichbar ist, 3, wenn einer es
nicht ist.
</translation>
    </message>
    <message>
        <source>  --timeout SECONDS   how long each computer is waited for, 1 to 60
                      (default 2)
</source>
        <translation>  --timeout SECONDS   wie lange auf jeden Computer gewartet wird, 1 bis 60
                      (Vorgabe 2)
</translation>
    </message>
    <message>
        <source>Usage: lanrouse [COMMAND ARGUMENT [OPTIONS]]
Wake computers on the local network, find their MAC addresses and ping them.
With no command the window starts.

Commands:
</source>
        <translation>Aufruf: lanrouse [BEFEHL ARGUMENT [OPTIONEN]]
Computer im lokalen Netz wecken, ihre MAC-Adressen finden und sie anpingen.
Ohne Befehl öffnet sich das Fenster.

Befehle:
</translation>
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
        <translation>
Optionen:
  -h, --help      diese Hilfe; mit einem Befehl dessen Optionen
  -v, --version   die Version des Programms
  --json          jedes Ergebnis als ein JSON-Objekt je Zeile ausgeben

Rückgabewert: 0 Erfolg, 1 die Aktion schlug fehl, 2 falscher Aufruf,
3 wake --wait gab auf, 130 unterbrochen (Strg+C).
Beispiele in lanrouse(1).
</translation>
    </message>
    <message>
        <source>Usage: lanrouse %1 [OPTIONS]
</source>
        <translation>Aufruf: lanrouse %1 [OPTIONEN]
</translation>
    </message>
    <message>
        <source>
Options:
</source>
        <translation>
Optionen:
</translation>
    </message>
    <message>
        <source>  --json              print each computer, then the result, as one JSON object
                      on a line
</source>
        <translation>  --json              jeden Computer, dann das Ergebnis als ein JSON-Objekt je
                      Zeile ausgeben
</translation>
    </message>
    <message>
        <source>  --json              print the result as one JSON object
</source>
        <translation>  --json              das Ergebnis als ein JSON-Objekt ausgeben
</translation>
    </message>
    <message>
        <source>  -h, --help          this help
</source>
        <translation>  -h, --help          diese Hilfe
</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Unbekannte Option &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>Unbekannte Optionen: %1.</translation>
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
        <translation>  --ip ADDRESS        an ADDRESS statt an 255.255.255.255 senden; die
                      Broadcast-Adresse eines der Netze dieses Computers ist
                      erlaubt
  --interface NAME    nur über die Schnittstelle NAME senden (Vorgabe: über
                      jede Schnittstelle, die Broadcasts senden kann)
  --port N            UDP-Port, 1 bis 65535 (Vorgabe 9; auch 7 ist üblich)
  --count N           N Datagramme senden, 1 bis 100 (Vorgabe 1)
  --interval MS       Millisekunden dazwischen, 0 bis 60000 (Vorgabe 100)
  --wait SECONDS      dann warten, bis der Computer antwortet, 1 bis 3600
                      Sekunden: eine Echo-Anfrage, TCP-Verbindungsversuche und
                      eine NetBIOS-Anfrage einmal je Sekunde (an seine --ip,
                      gemerkte Adresse oder seinen Namen); in den Netzen
                      dieses Computers zählt nur seine eigene MAC-Adresse
  --via DESTINATION   von einem anderen Computer in seinem Netz senden, dessen
                      lanrouse per ssh gestartet wird (user@host, ein Host aus
                      ~/.ssh/config oder host:port); Vorgabe: das Relais eines
                      gemerkten Computers
  --local             von diesem Computer senden, nicht über ein gemerktes Relais
</translation>
    </message>
    <message>
        <source>Print the remembered computers and the /etc/ethers entries: name, MAC
address, last IP address and when it was last used, and the relay of
those woken through one.
</source>
        <translation>Die gemerkten Computer und die Einträge in /etc/ethers ausgeben: Name,
MAC-Adresse, letzte IP-Adresse und wann er zuletzt benutzt wurde, und das
Relais derer, die über eines geweckt werden.
</translation>
    </message>
    <message>
        <source>remember a computer, and the relay that wakes it</source>
        <translation>einen Computer merken, und das Relais, das ihn weckt</translation>
    </message>
    <message>
        <source>Remember the computer NAME with its MAC address, and with --via its relay:
another computer on its network, reached by ssh without a password, whose
lanrouse wakes it (lanrouse wake NAME then goes through it). A computer
remembered before is changed: without --ip its address is kept, without
--via it has no relay.
</source>
        <translation>Den Computer NAME mit seiner MAC-Adresse merken, und mit --via sein Relais:
einen anderen Computer in seinem Netz, per ssh ohne Passwort erreichbar,
dessen lanrouse ihn weckt (lanrouse wake NAME geht dann darüber). Ein schon
gemerkter Computer wird geändert: ohne --ip behält er seine Adresse, ohne
--via hat er kein Relais.
</translation>
    </message>
    <message>
        <source>  --ip ADDRESS        its IPv4 address
  --via DESTINATION   its relay: user@host, a Host of ~/.ssh/config or
                      host:port, the user optional (user@host:port)
</source>
        <translation>  --ip ADDRESS        seine IPv4-Adresse
  --via DESTINATION   sein Relais: user@host, ein Host aus ~/.ssh/config oder
                      host:port, der Benutzer nach Wahl (user@host:port)
</translation>
    </message>
    <message>
        <source>forget a remembered computer</source>
        <translation>einen gemerkten Computer vergessen</translation>
    </message>
    <message>
        <source>Forget the remembered computer NAME. /etc/ethers entries cannot be forgotten.
</source>
        <translation>Den gemerkten Computer NAME vergessen. Einträge in /etc/ethers können nicht
vergessen werden.
</translation>
    </message>
    <message>
        <source>Usage: lanrouse [wake TARGET | getmac HOST | ping HOST | vendor MAC | list | remember NAME MAC | forget NAME | scan [ADDRESS/PREFIX] | status [TARGET...]] [OPTIONS] (see lanrouse --help)</source>
        <translation>Aufruf: lanrouse [wake TARGET | getmac HOST | ping HOST | vendor MAC | list | remember NAME MAC | forget NAME | scan [ADDRESS/PREFIX] | status [TARGET...]] [OPTIONEN] (siehe lanrouse --help)</translation>
    </message>
    <message>
        <source>--via and --local exclude each other.</source>
        <translation>--via und --local schließen einander aus.</translation>
    </message>
    <message>
        <source>--via and --interface exclude each other: the relay chooses its interfaces.</source>
        <translation>--via und --interface schließen einander aus: das Relais wählt seine Schnittstellen.</translation>
    </message>
</context>
<context>
    <name>CommandRunner</name>
    <message>
        <source>No computer is known as &apos;%1&apos;: give its MAC address, or find it first with lanrouse getmac.</source>
        <translation>Kein Computer heißt &apos;%1&apos;: geben Sie seine MAC-Adresse an, oder finden Sie ihn zuerst mit lanrouse getmac.</translation>
    </message>
    <message>
        <source>--wait needs the computer&apos;s own address: add --ip with its address, or wake it by the name of a remembered computer.</source>
        <translation>--wait braucht die eigene Adresse des Computers: geben Sie sie mit --ip an, oder wecken Sie ihn mit dem Namen eines gemerkten Computers.</translation>
    </message>
    <message>
        <source>%1: sent to %2</source>
        <translation>%1: gesendet an %2</translation>
    </message>
    <message>
        <source>%1: sent to %2 on %3</source>
        <translation>%1: gesendet an %2 über %3</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>No network scan in this program</source>
        <translation>Dieses Programm kann kein Netzwerk durchsuchen</translation>
    </message>
    <message>
        <source>No status check in this program</source>
        <translation>Keine Statusprüfung in diesem Programm</translation>
    </message>
    <message>
        <source>could not save %1: %2</source>
        <translation>%1 konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>%1 could not be remembered</source>
        <translation>%1 konnte nicht gemerkt werden</translation>
    </message>
    <message>
        <source>No MAC address found for &apos;%1&apos; (%2): %3</source>
        <translation>Keine MAC-Adresse für &apos;%1&apos; (%2) gefunden: %3</translation>
    </message>
    <message>
        <source>%1 is an /etc/ethers entry: /etc/ethers entries cannot be forgotten</source>
        <translation>%1 ist ein Eintrag in /etc/ethers: Einträge in /etc/ethers können nicht vergessen werden</translation>
    </message>
    <message>
        <source>No remembered computer is named &apos;%1&apos;</source>
        <translation>Kein gemerkter Computer heißt &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Forgot %1</source>
        <translation>%1 vergessen</translation>
    </message>
    <message>
        <source>Remembered %1 (%2)</source>
        <translation>%1 (%2) gemerkt</translation>
    </message>
    <message>
        <source>Remembered %1 (%2) at %3</source>
        <translation>%1 (%2) unter %3 gemerkt</translation>
    </message>
    <message>
        <source>Remembered %1 (%2) through %3</source>
        <translation>%1 (%2) über %3 gemerkt</translation>
    </message>
    <message>
        <source>Remembered %1 (%2) at %3 through %4</source>
        <translation>%1 (%2) unter %3 über %4 gemerkt</translation>
    </message>
    <message>
        <source>%1 is woken through %2: add --local to send from this computer by --interface.</source>
        <translation>%1 wird über %2 geweckt: --local hinzufügen, um von diesem Computer über --interface zu senden.</translation>
    </message>
    <message>
        <source>%1: sent to %2 through %3</source>
        <translation>%1: gesendet an %2 durch %3</translation>
    </message>
    <message>
        <source>%1: sent to %2 on %3 through %4</source>
        <translation>%1: gesendet an %2 über %3 durch %4</translation>
    </message>
</context>
<context>
    <name>ComputerInput</name>
    <message>
        <source>&apos;%1&apos; is no relay: give an ssh destination, for example user@host or host:port.</source>
        <translation>&apos;%1&apos; ist kein Relais: ein ssh-Ziel angeben, zum Beispiel user@host oder host:port.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be remembered: a name is 1 to %2 characters, without control characters.</source>
        <translation>&apos;%1&apos; kann nicht gemerkt werden: ein Name hat 1 bis %2 Zeichen, ohne Steuerzeichen.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be remembered: it holds characters that could hide what it says.</source>
        <translation>&apos;%1&apos; kann nicht gemerkt werden: er enthält Zeichen, die verbergen könnten, was er besagt.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; reads as an address, not a name: give the computer a name of its own.</source>
        <translation>&apos;%1&apos; ist eine Adresse, kein Name: dem Rechner einen eigenen Namen geben.</translation>
    </message>
</context>
<context>
    <name>ComputerStore</name>
    <message>
        <source>Damaged list of computers (%1) moved to %2</source>
        <translation>Beschädigte Rechnerliste (%1) verschoben nach %2</translation>
    </message>
    <message>
        <source>Damaged list of computers (%1) left unchanged: %2</source>
        <translation>Beschädigte Rechnerliste (%1) unverändert gelassen: %2</translation>
    </message>
    <message>
        <source>Could not read line %1 of %2 (%3); it is kept as it is</source>
        <translation>Zeile %1 von %2 konnte nicht gelesen werden (%3); sie bleibt, wie sie ist</translation>
    </message>
    <message>
        <source>another program keeps it locked</source>
        <translation>ein anderes Programm hält sie gesperrt</translation>
    </message>
    <message>
        <source>Could not read line %1 of %2 (%3), nor %4 more; they are kept as they are</source>
        <translation>Zeile %1 von %2 konnte nicht gelesen werden (%3), %4 weitere ebenso wenig; sie bleiben, wie sie sind</translation>
    </message>
    <message>
        <source>Line %1 of %2 has the name of line %3; it is kept as it is</source>
        <translation>Zeile %1 von %2 trägt den Namen von Zeile %3; sie bleibt, wie sie ist</translation>
    </message>
    <message>
        <source>Line %1 of %2 has the name of line %3, and %4 more repeat a name; they are kept as they are</source>
        <translation>Zeile %1 von %2 trägt den Namen von Zeile %3, %4 weitere wiederholen einen Namen; sie bleiben, wie sie sind</translation>
    </message>
    <message>
        <source>not a regular file: not read and not written</source>
        <translation>keine reguläre Datei: weder gelesen noch geschrieben</translation>
    </message>
    <message>
        <source>owned by another user: not read and not written</source>
        <translation>gehört einem anderen Benutzer: weder gelesen noch geschrieben</translation>
    </message>
    <message>
        <source>%1 is not a regular file: not read and not written</source>
        <translation>%1 ist keine reguläre Datei: weder gelesen noch geschrieben</translation>
    </message>
    <message>
        <source>%1 belongs to another user: not read and not written</source>
        <translation>%1 gehört einem anderen Benutzer: weder gelesen noch geschrieben</translation>
    </message>
</context>
<context>
    <name>ComputersDialog</name>
    <message>
        <source>Computers</source>
        <translation>Rechner</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>MAC Address</source>
        <translation>MAC-Adresse</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>Relay</source>
        <translation>Relais</translation>
    </message>
    <message>
        <source>Remembered computers</source>
        <translation>Gemerkte Rechner</translation>
    </message>
    <message>
        <source>Name, MAC address, IP address and relay of each remembered computer</source>
        <translation>Name, MAC-Adresse, IP-Adresse und Relais jedes gemerkten Rechners</translation>
    </message>
    <message>
        <source>&amp;Computers:</source>
        <translation>Re&amp;chner:</translation>
    </message>
    <message>
        <source>The Name the Computer is Remembered by</source>
        <translation>Der Name, unter dem der Rechner gemerkt ist</translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation>MAC-Adresse</translation>
    </message>
    <message>
        <source>The MAC Address of the Computer&apos;s Network Adapter</source>
        <translation>Die MAC-Adresse des Netzwerkadapters des Rechners</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>The Computer&apos;s IP Address (empty: the one remembered is kept)</source>
        <translation>Die IP-Adresse des Rechners (leer: die gemerkte bleibt)</translation>
    </message>
    <message>
        <source>The ssh destination ([user@]host[:port]) of a computer on the same network that wakes this one (empty: woken from here)</source>
        <translation>Das ssh-Ziel ([user@]host[:port]) eines Rechners im selben Netzwerk, der diesen weckt (leer: von hier aus geweckt)</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>&amp;MAC:</source>
        <translation>&amp;MAC:</translation>
    </message>
    <message>
        <source>&amp;IP Address:</source>
        <translation>&amp;IP-Adresse:</translation>
    </message>
    <message>
        <source>&amp;Relay:</source>
        <translation>&amp;Relais:</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Why the computer was not saved</source>
        <translation>Warum der Rechner nicht gespeichert wurde</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Remember the Computer as the Fields Describe it</source>
        <translation>Den Rechner so merken, wie die Felder ihn beschreiben</translation>
    </message>
    <message>
        <source>&amp;Forget</source>
        <translation>&amp;Vergessen</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Vergessen</translation>
    </message>
    <message>
        <source>Forget the Selected Computer</source>
        <translation>Den ausgewählten Rechner vergessen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>EchoStatus</name>
    <message>
        <source>Destination network unreachable</source>
        <translation>Zielnetz nicht erreichbar</translation>
    </message>
    <message>
        <source>Destination host unreachable</source>
        <translation>Zielhost nicht erreichbar</translation>
    </message>
    <message>
        <source>Destination protocol unreachable</source>
        <translation>Zielprotokoll nicht erreichbar</translation>
    </message>
    <message>
        <source>Destination port unreachable</source>
        <translation>Zielport nicht erreichbar</translation>
    </message>
    <message>
        <source>No resources</source>
        <translation>Keine Ressourcen</translation>
    </message>
    <message>
        <source>Packet too big</source>
        <translation>Paket zu groß</translation>
    </message>
    <message>
        <source>Request timed out</source>
        <translation>Zeitüberschreitung der Anforderung</translation>
    </message>
    <message>
        <source>Bad route</source>
        <translation>Ungültige Route</translation>
    </message>
    <message>
        <source>TTL expired in transit</source>
        <translation>TTL bei der Übertragung abgelaufen</translation>
    </message>
    <message>
        <source>TTL expired in reassembly</source>
        <translation>TTL beim Zusammensetzen abgelaufen</translation>
    </message>
    <message>
        <source>Parameter problem</source>
        <translation>Parameterproblem</translation>
    </message>
    <message>
        <source>Source quench</source>
        <translation>Quelle gedrosselt</translation>
    </message>
    <message>
        <source>Bad Destination</source>
        <translation>Ungültiges Ziel</translation>
    </message>
    <message>
        <source>General failure</source>
        <translation>Allgemeiner Fehler</translation>
    </message>
</context>
<context>
    <name>File</name>
    <message>
        <source>Cannot open file %1</source>
        <translation>Datei %1 kann nicht geöffnet werden</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>E&amp;xit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>Quit the Program</source>
        <translation>Das Programm beenden</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;Info...</translation>
    </message>
    <message>
        <source>Display About Dialog</source>
        <translation>Info-Fenster anzeigen</translation>
    </message>
    <message>
        <source>Wake Up</source>
        <translation>Aufwecken</translation>
    </message>
    <message>
        <source>Wake Up Remote Computer</source>
        <translation>Entfernten Rechner aufwecken</translation>
    </message>
    <message>
        <source>&amp;Get MAC</source>
        <translation>MAC &amp;ermitteln</translation>
    </message>
    <message>
        <source>Get MAC Address of Remote Computer</source>
        <translation>MAC-Adresse des entfernten Rechners ermitteln</translation>
    </message>
    <message>
        <source>&amp;Ping</source>
        <translation>&amp;Ping</translation>
    </message>
    <message>
        <source>Ping Remote Computer</source>
        <translation>Entfernten Rechner anpingen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Stops Current Action</source>
        <translation>Beendet die laufende Aktion</translation>
    </message>
    <message>
        <source>Use &amp;ARP</source>
        <translation>&amp;ARP verwenden</translation>
    </message>
    <message>
        <source>Use Address Resolution Protocol (ARP) to get MAC Address</source>
        <translation>MAC-Adresse mit dem Address Resolution Protocol (ARP) ermitteln</translation>
    </message>
    <message>
        <source>Use N&amp;BTStat</source>
        <translation>N&amp;BTStat verwenden</translation>
    </message>
    <message>
        <source>Use NetBIOS Status Query to get MAC Address</source>
        <translation>MAC-Adresse mit einer NetBIOS-Statusabfrage ermitteln</translation>
    </message>
    <message>
        <source>Remo&amp;te</source>
        <translation>Ziel&amp;rechner</translation>
    </message>
    <message>
        <source>Remote Computer Name or IP Address</source>
        <translation>Name oder IP-Adresse des entfernten Rechners</translation>
    </message>
    <message>
        <source>Remote Computer IP Address</source>
        <translation>IP-Adresse des entfernten Rechners</translation>
    </message>
    <message>
        <source>Remote Computer Network Adapter MAC Address</source>
        <translation>MAC-Adresse des Netzwerkadapters des entfernten Rechners</translation>
    </message>
    <message>
        <source>Organization Owning Remote Computer Network Adapter MAC Address</source>
        <translation>Hersteller, dem die MAC-Adresse des Netzwerkadapters gehört</translation>
    </message>
    <message>
        <source>Organization Address</source>
        <translation>Anschrift des Herstellers</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>&amp;IP:</source>
        <translation>&amp;IP:</translation>
    </message>
    <message>
        <source>&amp;MAC:</source>
        <translation>&amp;MAC:</translation>
    </message>
    <message>
        <source>Org.:</source>
        <translation>Herst.:</translation>
    </message>
    <message>
        <source>Addr.:</source>
        <translation>Anschr.:</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Loading OUI&apos;s...</source>
        <translation>OUI-Liste wird geladen...</translation>
    </message>
    <message>
        <source>Loaded %1 OUI&apos;s</source>
        <translation>%1 OUIs geladen</translation>
    </message>
    <message>
        <source>Vendor lists: none</source>
        <translation>Herstellerlisten: keine</translation>
    </message>
    <message>
        <source>&amp;Forget Computer</source>
        <translation>Rechner &amp;vergessen</translation>
    </message>
    <message>
        <source>Remove the Remote Computer from the List of Known Computers</source>
        <translation>Den entfernten Rechner aus der Liste der bekannten Rechner entfernen</translation>
    </message>
    <message>
        <source>Sca&amp;n Network...</source>
        <translation>&amp;Netzwerk durchsuchen...</translation>
    </message>
    <message>
        <source>Find the Computers on this Computer&apos;s Networks</source>
        <translation>Die Rechner in den Netzwerken dieses Rechners finden</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>%1 konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>&amp;Computers...</source>
        <translation>&amp;Rechner...</translation>
    </message>
    <message>
        <source>Change the Remembered Computers and their Relays</source>
        <translation>Die gemerkten Rechner und ihre Relais ändern</translation>
    </message>
    <message>
        <source>%1 (through %2)</source>
        <translation>%1 (über %2)</translation>
    </message>
</context>
<context>
    <name>NameComboBox</name>
    <message>
        <source>Woken through %1</source>
        <translation>Geweckt über %1</translation>
    </message>
</context>
<context>
    <name>NetworkScan</name>
    <message>
        <source>Some addresses could not be asked: %1</source>
        <translation>Einige Adressen konnten nicht gefragt werden: %1</translation>
    </message>
    <message numerus="yes">
        <source>ARP replies that answered no request of this scan, ignored: %n</source>
        <translation>
            <numerusform>ARP-Antworten auf keine Anfrage dieses Scans, ignoriert: %n</numerusform>
            <numerusform>ARP-Antworten auf keine Anfrage dieses Scans, ignoriert: %n</numerusform>
        </translation>
    </message>
    <message>
        <source>NetBIOS and multicast DNS names cannot be asked: %1</source>
        <translation>NetBIOS- und Multicast-DNS-Namen können nicht erfragt werden: %1</translation>
    </message>
    <message numerus="yes">
        <source>Hosts whose name the system&apos;s resolver had not given within %1 s: %n</source>
        <translation>
            <numerusform>Hosts, deren Namen der Resolver des Systems nicht binnen %1 s nannte: %n</numerusform>
            <numerusform>Hosts, deren Namen der Resolver des Systems nicht binnen %1 s nannte: %n</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Names that held characters that could hide what they say, not used: %n</source>
        <translation>
            <numerusform>Namen mit Zeichen, die verbergen könnten, was sie besagen, nicht verwendet: %n</numerusform>
            <numerusform>Namen mit Zeichen, die verbergen könnten, was sie besagen, nicht verwendet: %n</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (%2) is not remembered: %3 answered for the same address</source>
        <translation>%1 (%2) wird nicht gemerkt: %3 antwortete für dieselbe Adresse</translation>
    </message>
    <message>
        <source>%1 is not remembered: no one computer has that MAC address</source>
        <translation>%1 wird nicht gemerkt: diese MAC-Adresse gehört keinem einzelnen Rechner</translation>
    </message>
    <message>
        <source>%1 is remembered as %2; its name on the network is %3</source>
        <translation>%1 ist als %2 gemerkt; sein Name im Netzwerk ist %3</translation>
    </message>
    <message>
        <source>%1 is remembered as %2: %3 is another computer&apos;s name</source>
        <translation>%1 wird als %2 gemerkt: %3 ist der Name eines anderen Rechners</translation>
    </message>
    <message numerus="yes">
        <source>%1 (%2) is not remembered: it sends ARP replies nobody asked for (%n in this scan)</source>
        <translation>
            <numerusform>%1 (%2) wird nicht gemerkt: sendet ungefragte ARP-Antworten (%n in diesem Scan)</numerusform>
            <numerusform>%1 (%2) wird nicht gemerkt: sendet ungefragte ARP-Antworten (%n in diesem Scan)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>NodeStatusReply</name>
    <message>
        <source>Incorrect Replaying Port: %1</source>
        <translation>Falscher Antwort-Port: %1</translation>
    </message>
    <message>
        <source>Incorrect Replaying Address: %1</source>
        <translation>Falsche Antwortadresse: %1</translation>
    </message>
    <message>
        <source>Error Decoding NSP Header</source>
        <translation>Fehler beim Dekodieren des NSP-Kopfes</translation>
    </message>
    <message>
        <source>Invalid NSP Header</source>
        <translation>Ungültiger NSP-Kopf</translation>
    </message>
    <message>
        <source>Error Decoding RR_NAME</source>
        <translation>Fehler beim Dekodieren von RR_NAME</translation>
    </message>
    <message>
        <source>Incorrect RR_NAME</source>
        <translation>Falscher RR_NAME</translation>
    </message>
    <message>
        <source>Error Decoding Question Type</source>
        <translation>Fehler beim Dekodieren des Abfragetyps</translation>
    </message>
    <message>
        <source>Incorrect Question Type</source>
        <translation>Falscher Abfragetyp</translation>
    </message>
    <message>
        <source>Error Decoding Question Class</source>
        <translation>Fehler beim Dekodieren der Abfrageklasse</translation>
    </message>
    <message>
        <source>Incorrect Question Class</source>
        <translation>Falsche Abfrageklasse</translation>
    </message>
    <message>
        <source>Error decoding $00000000</source>
        <translation>Fehler beim Dekodieren von $00000000</translation>
    </message>
    <message>
        <source>Error decoding RDLENGTH</source>
        <translation>Fehler beim Dekodieren von RDLENGTH</translation>
    </message>
    <message>
        <source>Error decoding NUM_NAMES</source>
        <translation>Fehler beim Dekodieren von NUM_NAMES</translation>
    </message>
    <message>
        <source>Error decoding STATISTICS</source>
        <translation>Fehler beim Dekodieren von STATISTICS</translation>
    </message>
    <message>
        <source>MAC Address not Available</source>
        <translation>MAC-Adresse nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>ScanDialog</name>
    <message>
        <source>Scan Network</source>
        <translation>Netzwerk durchsuchen</translation>
    </message>
    <message>
        <source>What the scan has to say about the networks</source>
        <translation>Hinweise der Suche zu den Netzwerken</translation>
    </message>
    <message>
        <source>Computers found</source>
        <translation>Gefundene Rechner</translation>
    </message>
    <message>
        <source>Name, IP address, MAC address, vendor, whether remembered, and status of each computer the scan found. Enter remembers the selected computers.</source>
        <translation>Name, IP-Adresse, MAC-Adresse, Hersteller, ob gemerkt, und Status jedes Rechners, den die Suche gefunden hat. Die Eingabetaste merkt die ausgewählten Rechner.</translation>
    </message>
    <message>
        <source>Co&amp;mputers:</source>
        <translation>&amp;Rechner:</translation>
    </message>
    <message>
        <source>%v of %m addresses</source>
        <translation>%v von %m Adressen</translation>
    </message>
    <message>
        <source>Addresses asked</source>
        <translation>Abgefragte Adressen</translation>
    </message>
    <message>
        <source>How many of the networks&apos; addresses the scan has asked so far</source>
        <translation>Wie viele Adressen der Netzwerke die Suche bisher abgefragt hat</translation>
    </message>
    <message>
        <source>How many computers answered the scan</source>
        <translation>Wie viele Rechner auf die Suche geantwortet haben</translation>
    </message>
    <message>
        <source>&amp;Scan</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>&amp;Remember</source>
        <translation>&amp;Merken</translation>
    </message>
    <message>
        <source>Remember the Selected Computers by Name</source>
        <translation>Die ausgewählten Rechner unter ihrem Namen merken</translation>
    </message>
    <message>
        <source>&amp;Wake</source>
        <translation>&amp;Wecken</translation>
    </message>
    <message>
        <source>Wake the Selected Computer and Wait until it Answers</source>
        <translation>Den ausgewählten Rechner aufwecken und warten, bis er antwortet</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Stop the Scan and Close</source>
        <translation>Suche anhalten und schließen</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>S&amp;topp</translation>
    </message>
    <message>
        <source>Scanning, computers found: %1</source>
        <translation>Suche läuft, gefundene Rechner: %1</translation>
    </message>
    <message>
        <source>Stopped, computers found: %1</source>
        <translation>Angehalten, gefundene Rechner: %1</translation>
    </message>
    <message>
        <source>Computers found: %1</source>
        <translation>Gefundene Rechner: %1</translation>
    </message>
    <message>
        <source>Stop the Scan</source>
        <translation>Suche anhalten</translation>
    </message>
    <message>
        <source>Scan the Networks Again</source>
        <translation>Netzwerke erneut durchsuchen</translation>
    </message>
    <message>
        <source>Waking… %1 s</source>
        <translation>Wird geweckt… %1 s</translation>
    </message>
    <message>
        <source>up (%1)</source>
        <translation>erreichbar (%1)</translation>
    </message>
    <message>
        <source>answers ARP only</source>
        <translation>antwortet nur auf ARP</translation>
    </message>
</context>
<context>
    <name>ScanRange</name>
    <message>
        <source>%1 is too large to scan: a network of /%2 or smaller can be scanned</source>
        <translation>%1 ist zu groß zum Durchsuchen: durchsucht werden können Netzwerke von /%2 oder kleiner</translation>
    </message>
    <message>
        <source>No interface %1 that can broadcast</source>
        <translation>Keine Schnittstelle %1, die Broadcasts senden kann</translation>
    </message>
    <message>
        <source>%1 is not on a network of this computer: a network behind a router cannot be scanned by ARP</source>
        <translation>%1 liegt in keinem Netzwerk dieses Rechners: ein Netzwerk hinter einem Router kann nicht per ARP durchsucht werden</translation>
    </message>
    <message>
        <source>%1 on %2 is too large to scan (shorter than /%3): skipped</source>
        <translation>%1 auf %2 ist zu groß zum Durchsuchen (kürzer als /%3): übersprungen</translation>
    </message>
    <message>
        <source>No network to scan: no interface that can broadcast has an IPv4 address</source>
        <translation>Kein Netzwerk zu durchsuchen: keine Schnittstelle, die Broadcasts senden kann, hat eine IPv4-Adresse</translation>
    </message>
    <message>
        <source>No network to scan</source>
        <translation>Kein Netzwerk zu durchsuchen</translation>
    </message>
    <message>
        <source>%1 on %2 holds this computer&apos;s address alone: nothing to ask</source>
        <translation>%1 auf %2 enthält nur die Adresse dieses Computers: nichts zu fragen</translation>
    </message>
</context>
<context>
    <name>ScanResultModel</name>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>not answering</source>
        <translation>antwortet nicht</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Vendor</source>
        <translation>Hersteller</translation>
    </message>
    <message>
        <source>Remembered</source>
        <translation>Gemerkt</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>checking…</source>
        <translation>wird geprüft…</translation>
    </message>
    <message>
        <source>address conflict</source>
        <translation>Adresskonflikt</translation>
    </message>
    <message>
        <source>Address conflict: %1 answered for this address too</source>
        <translation>Adresskonflikt: %1 antwortete ebenfalls für diese Adresse</translation>
    </message>
    <message>
        <source>sends ARP replies nobody asked for</source>
        <translation>sendet ungefragte ARP-Antworten</translation>
    </message>
    <message numerus="yes">
        <source>Sends ARP replies nobody asked for (%n in this scan): the mark of ARP poisoning</source>
        <translation>
            <numerusform>Sendet ungefragte ARP-Antworten (%n in diesem Scan): ein Zeichen von ARP-Spoofing</numerusform>
            <numerusform>Sendet ungefragte ARP-Antworten (%n in diesem Scan): ein Zeichen von ARP-Spoofing</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Socket</name>
    <message>
        <source>Cannot open the ping socket (%1): %2</source>
        <translation>Der Ping-Socket kann nicht geöffnet werden (%1): %2</translation>
    </message>
    <message>
        <source>Cannot set %1 on the ping socket: %2</source>
        <translation>%1 kann am Ping-Socket nicht gesetzt werden: %2</translation>
    </message>
    <message>
        <source>No Error</source>
        <translation>Kein Fehler</translation>
    </message>
    <message>
        <source>Cannot resolve %1 &apos;%2&apos;: %3</source>
        <translation>%1 „%2“ kann nicht aufgelöst werden: %3</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>Send failed: the socket is not open</source>
        <translation>Senden fehlgeschlagen: der Socket ist nicht offen</translation>
    </message>
    <message>
        <source>Ping not Permitted: as root, allow ping sockets with sysctl -w net.ipv4.ping_group_range=&quot;0 2147483647&quot;</source>
        <translation>Ping nicht erlaubt: als root Ping-Sockets mit sysctl -w net.ipv4.ping_group_range=&quot;0 2147483647&quot; erlauben</translation>
    </message>
</context>
<context>
    <name>StatusCommand</name>
    <message>
        <source>every computer is up</source>
        <translation>alle Computer sind erreichbar</translation>
    </message>
    <message>
        <source>not every computer is up</source>
        <translation>nicht alle Computer sind erreichbar</translation>
    </message>
    <message>
        <source>No computer is known as &apos;%1&apos;</source>
        <translation>Kein Computer ist als &apos;%1&apos; bekannt</translation>
    </message>
    <message>
        <source>no computer is remembered</source>
        <translation>kein Computer ist gespeichert</translation>
    </message>
    <message>
        <source>unknown address</source>
        <translation>Adresse unbekannt</translation>
    </message>
    <message>
        <source>up (%1)</source>
        <translation>erreichbar (%1)</translation>
    </message>
    <message>
        <source>another device (%1) answers</source>
        <translation>ein anderes Gerät (%1) antwortet</translation>
    </message>
    <message>
        <source>no reply</source>
        <translation>keine Antwort</translation>
    </message>
    <message numerus="yes">
        <source>&apos;%1&apos;: name not resolved within %n s</source>
        <translation>
            <numerusform>&apos;%1&apos;: Name nicht binnen %n s aufgelöst</numerusform>
            <numerusform>&apos;%1&apos;: Name nicht binnen %n s aufgelöst</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SystemError</name>
    <message>
        <source>Error #%1</source>
        <translation>Fehler #%1</translation>
    </message>
</context>
<context>
    <name>TableVendorLookup</name>
    <message>
        <source>Multicast address</source>
        <translation>Multicast-Adresse</translation>
    </message>
    <message>
        <source>Locally administered address</source>
        <translation>Lokal verwaltete Adresse</translation>
    </message>
</context>
<context>
    <name>UpAnswer</name>
    <message>
        <source>echo</source>
        <translation>Echo</translation>
    </message>
    <message>
        <source>TCP %1</source>
        <translation>TCP %1</translation>
    </message>
    <message>
        <source>NetBIOS</source>
        <translation>NetBIOS</translation>
    </message>
</context>
<context>
    <name>VendorLists</name>
    <message>
        <source>Vendor lists: none</source>
        <translation>Herstellerlisten: keine</translation>
    </message>
    <message>
        <source>Vendor lists of %1:
MA-L %2, MA-M %3, MA-S %4, IAB %5</source>
        <translation>Herstellerlisten vom %1:
MA-L %2, MA-M %3, MA-S %4, IAB %5</translation>
    </message>
</context>
<context>
    <name>WakeRelay</name>
    <message>
        <source>relay %1: %2</source>
        <translation>Relais %1: %2</translation>
    </message>
    <message>
        <source>ssh failed</source>
        <translation>ssh ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>lanrouse is not installed on %1</source>
        <translation>lanrouse ist auf %1 nicht installiert</translation>
    </message>
    <message>
        <source>no answer from lanrouse</source>
        <translation>keine Antwort von lanrouse</translation>
    </message>
    <message>
        <source>ssh is not installed</source>
        <translation>ssh ist nicht installiert</translation>
    </message>
    <message>
        <source>not an ssh destination</source>
        <translation>kein ssh-Ziel</translation>
    </message>
    <message>
        <source>its lanrouse said OK but ssh was ended by a signal</source>
        <translation>sein lanrouse meldete OK, aber ssh wurde durch ein Signal beendet</translation>
    </message>
    <message>
        <source>its lanrouse said OK but ended with status %1</source>
        <translation>sein lanrouse meldete OK, endete aber mit Status %1</translation>
    </message>
    <message>
        <source>its lanrouse said OK but gave exit status %1</source>
        <translation>sein lanrouse meldete OK, gab aber den Exit-Status %1 an</translation>
    </message>
    <message>
        <source>its lanrouse said it failed but its exit status is 0</source>
        <translation>sein lanrouse meldete einen Fehler, sein Exit-Status ist aber 0</translation>
    </message>
    <message>
        <source>its lanrouse gave exit status %1 but ended with status %2</source>
        <translation>sein lanrouse gab den Exit-Status %1 an, endete aber mit Status %2</translation>
    </message>
    <message>
        <source>its lanrouse waited, but no wait was asked</source>
        <translation>sein lanrouse hat gewartet, obwohl kein Warten verlangt war</translation>
    </message>
    <message>
        <source>its lanrouse reported a wait longer than the %1 s asked</source>
        <translation>sein lanrouse meldete ein längeres Warten als die verlangten %1 s</translation>
    </message>
    <message>
        <source>its lanrouse said OK but did not wait</source>
        <translation>sein lanrouse meldete OK, hat aber nicht gewartet</translation>
    </message>
    <message>
        <source>its lanrouse waited for a wake it did not send</source>
        <translation>sein lanrouse wartete auf ein Wecken, das es nicht gesendet hat</translation>
    </message>
    <message>
        <source>no answer within %1 s</source>
        <translation>keine Antwort innerhalb von %1 s</translation>
    </message>
    <message>
        <source>its lanrouse&apos;s exit status is not a whole number</source>
        <translation>der Exit-Status seines lanrouse ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>its lanrouse gave exit status %1, which lanrouse never gives</source>
        <translation>sein lanrouse gab den Exit-Status %1 an, den lanrouse nie gibt</translation>
    </message>
    <message>
        <source>its lanrouse&apos;s status is more than one line</source>
        <translation>der Status seines lanrouse hat mehr als eine Zeile</translation>
    </message>
</context>
</TS>
