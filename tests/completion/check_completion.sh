#!/bin/bash
# Completes lanrouse command lines with cli/lanrouse.bash-completion as bash
# would, and compares the candidates.
#   check_completion.sh COMPLETION_FILE PROGRAM_DIR
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"
# `lanrouse list --json` gives the remembered names: the built program.
export PATH="$2:$PATH"

failures=0
# expect "CANDIDATES" WORD...: the last word is the one being completed.
expect() {
    local wanted=$1
    shift
    COMP_WORDS=(lanrouse "$@")
    COMP_CWORD=${#COMP_WORDS[@]}
    ((COMP_CWORD--))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _lanrouse lanrouse "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    # One candidate a line, sorted, then joined by blanks: the candidates'
    # own backslashes and quotes are compared as they are.
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
    if [[ $got != "$wanted" ]]; then
        echo "FAIL: lanrouse $* -> [$got], expected [$wanted]"
        failures=$((failures + 1))
    else
        echo "ok: lanrouse $* -> [$got]"
    fi
}

expect "forget getmac list ping remember scan status vendor wake" ""
expect "wake" wa
expect "--help --json --version" --
expect "--count --help --interface --interval --ip --json --local --port --via --wait" wake 00:1a:2b:3c:4d:5e --
expect "--help --ip --json --via" remember pc 00:1a:2b:3c:4d:5e --
expect "--no-arp --no-nbtstat" getmac host --no
expect "7 9" wake 00:1a:2b:3c:4d:5e --port ""
expect "--help --interface --json --remember" scan --
expect "--help --json --timeout" status --

# The interfaces that can broadcast, each once, as ip(8) lists them: not
# loopback, nor a tunnel, nor one without an IPv4 address; eth0 has two
# addresses, and a veth's name carries its peer's index.
ip() {
    case "$*" in
        "-o link show up")
            cat <<'END'
1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN mode DEFAULT group default qlen 1000\    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00
2: eth0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc fq_codel state UP mode DEFAULT group default qlen 1000\    link/ether 02:00:5e:00:00:01 brd ff:ff:ff:ff:ff:ff
3: wlan0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc noqueue state UP mode DORMANT group default qlen 1000\    link/ether 02:00:5e:00:00:02 brd ff:ff:ff:ff:ff:ff
4: tun0: <POINTOPOINT,MULTICAST,NOARP,UP,LOWER_UP> mtu 1500 qdisc fq_codel state UNKNOWN mode DEFAULT group default qlen 500\    link/none
5: eth1: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc fq_codel state UP mode DEFAULT group default qlen 1000\    link/ether 02:00:5e:00:00:03 brd ff:ff:ff:ff:ff:ff
6: veth0@if7: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc noqueue state UP mode DEFAULT group default qlen 1000\    link/ether 02:00:5e:00:00:04 brd ff:ff:ff:ff:ff:ff link-netnsid 0
END
            ;;
        "-4 -o addr show up")
            cat <<'END'
1: lo    inet 127.0.0.1/8 scope host lo\       valid_lft forever preferred_lft forever
2: eth0    inet 198.18.0.1/24 brd 198.18.0.255 scope global eth0\       valid_lft forever preferred_lft forever
2: eth0    inet 198.18.5.1/24 brd 198.18.5.255 scope global eth0:1\       valid_lft forever preferred_lft forever
3: wlan0    inet 198.18.2.1/24 brd 198.18.2.255 scope global wlan0\       valid_lft forever preferred_lft forever
4: tun0    inet 198.18.3.1 peer 198.18.3.2/32 scope global tun0\       valid_lft forever preferred_lft forever
6: veth0    inet 198.18.6.1/24 brd 198.18.6.255 scope global veth0\       valid_lft forever preferred_lft forever
END
            ;;
    esac
}
expect "eth0 veth0 wlan0" wake 00:1a:2b:3c:4d:5e --interface ""
expect "wlan0" scan --interface w
unset -f ip

# Remembered names as `lanrouse list` gives them: with blanks, plain, with
# quotes, with a backslash and a dollar. Each is completed as the word was
# begun: escaped with backslashes, or inside the double or single quote the
# user opened (which bash closes after a sole candidate).
config=${XDG_CONFIG_HOME:?the test needs a configuration folder of its own}/Tarnwick/Lanrouse
mkdir -p "$config"
cat >"$config/computers.conf" <<'END'
00-1A-2B-3C-4D-5E  -             2026-12-15T18:02:41Z  living room pc
00-1A-2B-3C-4D-5F  198.18.0.20   2026-12-15T18:02:42Z  nas
00-1A-2B-3C-4D-60  -             2026-12-15T18:02:43Z  bob's "office" pc
00-1A-2B-3C-4D-61  -             2026-12-15T18:02:44Z  back\slash $HOME
END
# A row: the word typed after `lanrouse wake`|the candidates.
while IFS='|' read -r typed wanted; do
    expect "$wanted" wake "$typed"
done <<'END'
liv|living\ room\ pc
living\ r|living\ room\ pc
"liv|living room pc
"living r|living room pc
'liv|living room pc
na|nas
"na|nas
bob|bob\'s\ \"office\"\ pc
bob\'s\ \"|bob\'s\ \"office\"\ pc
"bob|bob's \"office\" pc
"bob's \"o|bob's \"office\" pc
'bob|bob'\''s "office" pc
back|back\\slash\ \$HOME
"back|back\\slash \$HOME
'back|back\slash $HOME
|back\\slash\ \$HOME bob\'s\ \"office\"\ pc living\ room\ pc nas
x|
"x|
END
# forget and remember's NAME complete remembered names; MAC nothing.
expect "nas" forget na
expect "nas" remember na
expect "" remember nas ""
expect "" remember --ip 198.18.0.2 nas ""

# --via: the Host entries of ~/.ssh/config that are no patterns.
HOME=$(mktemp -d)
mkdir -p "$HOME/.ssh"
cat >"$HOME/.ssh/config" <<'END'
Host office-gw lab-*
    User root
host=backup-gw
Host * !nothing ?x
END
expect "backup-gw office-gw" wake nas --via ""
expect "office-gw" remember nas 00:1a:2b:3c:4d:5e --via of
rm -r "$HOME"

complete -p lanrouse >/dev/null || { echo "FAIL: no completion for lanrouse"; failures=$((failures + 1)); }
exit $((failures > 0))
