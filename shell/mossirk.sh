# mossirk as a shell function, for bash, zsh and POSIX sh (dash): it runs the
# mossirk program and, when the program entered a directory, changes the
# shell's own directory to it, so that the shell ends up where MOSSIRK went
# (a program cannot change the directory of the shell that started it). On
# failure the shell stays where it was, and the function returns the
# program's status. Enable it by sourcing this file, e.g. in ~/.bashrc:
#     . /usr/local/share/dos-suite/mossirk.sh
# It runs the mossirk program found on PATH: the installed one, or in the
# source tree build/host/mossirk once build/host is on PATH.
#
# The program writes the directory it entered, exactly as it gave it to
# Linux and ended by a slash, on the descriptor named in SUITE_DIRECTORY_FD;
# the function adds a slash and the program's status after it. The shell
# follows the program through the physical directories (cd -P): "mossirk .."
# from a linked directory ends in its real parent, as the program did. The
# function keeps what it knows in its own arguments, so it leaves no variable
# behind in the shell.
mossirk() {
    {
        set -- "$(SUITE_DIRECTORY_FD=3 command mossirk "$@" 3>&1 1>&4 4>&-; printf '/%s' "$?")"
    } 4>&1
    # $1 is now "ENTERED//STATUS", or "/STATUS" when nothing was entered.
    set -- "${1##*/}" "${1%/*}"
    [ "$1" -eq 0 ] && [ -n "$2" ] || return "$1"
    set -- "${2%/}"
    case $1 in
        /*) ;;
        '') set -- / ;;
        *) set -- "./$1" ;;  # not through CDPATH, and "-" is a name
    esac
    CDPATH= cd -P -- "$1"
}
