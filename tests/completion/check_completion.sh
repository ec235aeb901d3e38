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

expect "getmac list ping scan status vendor wake" ""
expect "wake" wa
expect "--help --json --version" --
expect "--count --help --interface --interval --ip --json --port --wait" wake 00:1a:2b:3c:4d:5e --
expect "--no-arp --no-nbtstat" getmac host --no
expect "7 9" wake 00:1a:2b:3c:4d:5e --port ""
expect "--help --interface --json --remember" scan --
expect "--help --json --timeout" status --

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
complete -p lanrouse >/dev/null || { echo "FAIL: no completion for lanrouse"; failures=$((failures + 1)); }
exit $((failures > 0))
