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
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
    if [[ $got != "$wanted" ]]; then
        echo "FAIL: lanrouse $* -> [$got], expected [$wanted]"
        failures=$((failures + 1))
    else
        echo "ok: lanrouse $* -> [$got]"
    fi
}

expect "getmac list ping vendor wake" ""
expect "wake" wa
expect "--help --json --version" --
expect "--count --help --interval --ip --json --port --wait" wake 00:1a:2b:3c:4d:5e --
expect "--no-arp --no-nbtstat" getmac host --no
expect "7 9" wake 00:1a:2b:3c:4d:5e --port ""
complete -p lanrouse >/dev/null || { echo "FAIL: no completion for lanrouse"; failures=$((failures + 1)); }
exit $((failures > 0))
