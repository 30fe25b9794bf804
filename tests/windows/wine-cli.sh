#!/bin/sh
# pixmill-cli.exe under wine, with pixmill-cli's arguments, streams and exit status:
# PIXMILL_WINDOWS_EXE names the .exe; WINEPREFIX and WINEDEBUG come from the caller.
exec wine "$PIXMILL_WINDOWS_EXE" "$@"
