# bash completion for savetool: its commands, each command's options, the
# slot and character numbers and the characters' names, the Level values,
# and file names for the files.

_savetool()
{
    local cur prev words cword split
    _init_completion -s || return

    if ((cword == 1)); then
        mapfile -t COMPREPLY < <(compgen -W 'show set diff backups restore help --help --version' -- "$cur")
        return
    fi

    case $prev in
        --slot)
            mapfile -t COMPREPLY < <(compgen -W '1 2 3 4 5 6 7 8' -- "$cur")
            return
            ;;
        --char)
            mapfile -t COMPREPLY < <(compgen -W '1 2 3 4 5 6 7 8
                ザンベルク ミルダ エルシア タリム フェネラ ロザナ ガレス ユラン' -- "$cur")
            return
            ;;
        --level)
            mapfile -t COMPREPLY < <(compgen -W '0 1 2 3' -- "$cur")
            return
            ;;
        --vitality | --att | --def | --dex | --mov | --from)
            return  # a value of the user's own
            ;;
    esac
    $split && return

    local options
    case ${words[1]} in
        show) options='--slot --char --json' ;;
        set) options='--slot --all-slots --char --level --vitality --att --def --dex --mov --dry-run --json' ;;
        diff | backups) options='--json' ;;
        restore) options='--from' ;;
        *) return ;;
    esac

    # After "--" every argument is a file; an option given once is not
    # offered again.
    local i word
    for ((i = 2; i < cword; i++)); do
        word=${words[i]%%=*}
        if [[ $word == -- ]]; then
            _filedir
            return
        fi
        options=" $options "
        options=${options/ $word / }
    done
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options --help" -- "$cur")
        return
    fi
    _filedir
}
complete -F _savetool savetool
