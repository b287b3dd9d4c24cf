#!/bin/sh
# Brings the Ostrel binaries up to date: runs the manager installed beside this script, with its
# extract command, into the bin directory beside this one (../bin). Options given to this script
# go to the manager before the command (for example -v). The exit status is the manager's own:
# 0 done, 1 a user error or Ctrl+C, 2 a usage error, 3 an unexpected error.
here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd) || exit 1
exec "$here/kelomanager" "$@" extract "$(dirname -- "$here")/bin"
