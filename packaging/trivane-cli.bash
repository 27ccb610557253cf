# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for trivane-cli

_trivane_cli() {
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        -h | --help | --version)
            return
            ;;
        -i | --input)
            # "-" reads the sets from standard input.
            _filedir
            [[ $cur == - || -z $cur ]] && COMPREPLY+=(-)
            return
            ;;
        -f | --format)
            COMPREPLY=($(compgen -W 'text csv json' -- "$cur"))
            return
            ;;
        -p | --precision)
            COMPREPLY=($(compgen -W '{0..15}' -- "$cur"))
            return
            ;;
        --svg | --rx-svg)
            _filedir svg
            return
            ;;
        --zones)
            _filedir '@(txt|json)'
            return
            ;;
        --recording | --remote | --write-comtrade)
            _filedir '@(cfg|CFG|cff|CFF)'
            return
            ;;
        --format-out)
            COMPREPLY=($(compgen -W 'ascii binary binary32 float32' -- "$cur"))
            return
            ;;
        --revision-out)
            COMPREPLY=($(compgen -W '1999 2013' -- "$cur"))
            return
            ;;
        --step)
            COMPREPLY=($(compgen -W 'cycle half sample' -- "$cur"))
            return
            ;;
        --filter)
            COMPREPLY=($(compgen -W 'full half cosine' -- "$cur"))
            return
            ;;
        --rotation)
            COMPREPLY=($(compgen -W 'abc acb' -- "$cur"))
            return
            ;;
        --encoding)
            COMPREPLY=($(compgen -W 'utf-8 latin-1 windows-1251 gbk' -- "$cur"))
            return
            ;;
        --delimiter)
            COMPREPLY=($(compgen -W ', ; tab' -- "$cur"))
            return
            ;;
        --snap | --columns | --keep | -j | --jobs | --from | --to | --at | --currents | \
            --voltages | --reference | --frequency | --line-z1 | --line-z0 | --line-length | \
            --reference-voltage | --channels | --k0 | --re-rl | --xe-xl | --remote-offset)
            return
            ;;
    esac

    # Phasors such as -j2 start with "-" too: after "--" only phasors follow.
    local i
    for ((i = 1; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && return
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help --version --input --format --precision
            --as-window --svg --rotation --snap --columns --keep --delimiter
            --decimal-comma --rectangular --jobs --recording --step --from --to --at
            --filter --currents --voltages --reference --frequency --primary --secondary
            --summary --line-z1 --line-z0 --line-length --reference-voltage --events
            --channels --rms-scaled --impedance --k0 --re-rl --xe-xl --zones --rx-svg
            --encoding --harmonics --interharmonics --aggregate --power --remote
            --remote-offset --write-comtrade --format-out --revision-out --' -- "$cur"))
    fi
} &&
    complete -F _trivane_cli trivane-cli
