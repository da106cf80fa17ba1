# Sourced by the Makefile and the scripts, so that whatever finds a tool
# missing says so in the same line, naming the one step that installs it:
#
#   needs_tool TOOL PACKAGE    TOOL is a command, or a file by its full path
#   needs_sysroot DIR TRIPLE   a foreign target's libraries (.ci/fetch-sysroots)
#
# Each is true when the thing is there, and otherwise prints the line and is
# false; what a missing tool then means (a skip, or under CI a failure) is the
# caller's.
needs_tool() {
    case $1 in
    /*) [ -e "$1" ] && return 0 ;;
    *) command -v "$1" >/dev/null 2>&1 && return 0 ;;
    esac
    echo "$1 is missing: run .ci/install-packages as root, or apt-get install $2"
    return 1
}

needs_sysroot() {
    [ -f "$1/.packages" ] && return 0
    echo "$1 is missing: run .ci/install-packages as root, or .ci/fetch-sysroots $2"
    return 1
}
