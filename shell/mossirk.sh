# mossirk as a shell function, for bash, zsh and POSIX sh (dash): it runs the
# mossirk program and, when the program entered a directory, changes the
# shell's own directory to it, so that the shell ends up where MOSSIRK went
# (a program cannot change the directory of the shell that started it). On
# failure the shell stays where it was, and the function returns the
# program's status. Enable it by sourcing this file, e.g. in ~/.bashrc:
#     . /usr/local/share/dos-suite/mossirk.sh
#
# The program writes the directory it entered, exactly as it gave it to
# Linux and ended by a slash, on the descriptor named in SUITE_DIRECTORY_FD.
mossirk() {
    {
        __mossirk_entered=$(SUITE_DIRECTORY_FD=3 command mossirk "$@" 3>&1 1>&4 4>&-)
        __mossirk_status=$?
    } 4>&1
    if [ "$__mossirk_status" -eq 0 ] && [ -n "$__mossirk_entered" ]; then
        __mossirk_entered=${__mossirk_entered%/}
        case $__mossirk_entered in
            /*) ;;
            '') __mossirk_entered=/ ;;
            *) __mossirk_entered=./$__mossirk_entered ;;  # not through CDPATH, and "-" is a name
        esac
        CDPATH= cd -- "$__mossirk_entered" || __mossirk_status=$?
    fi
    unset __mossirk_entered
    return "$__mossirk_status"
}
