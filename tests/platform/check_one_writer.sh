#!/bin/sh
# QSaveFile::commit() renames even when its last flush failed (Qt 6.4), and a file opened with
# Truncate is gone before its new bytes are on the disk; so every file is written through
# AtomicFile, which writes beside the file, checks the flush and reads the file back. Fails when
# a new QSaveFile appears, or a file opened for writing outside AtomicFile and the writers below.
status=0
found=$(grep -rl --include='*.cpp' --include='*.h' -e QSaveFile "$1/src" | grep -v -e '/src/platform/atomicfile\.h$' -e '/src/platform/atomicfile\.cpp$')
if [ -n "$found" ]; then
    echo "QSaveFile used outside src/platform/atomicfile:"
    echo "$found"
    status=1
fi

# Opens for writing: Qt's write modes (not those of a QBuffer or QDataStream over bytes in memory,
# or of the modem's serial port), POSIX write flags, C and C++ streams for writing.
writes='::(WriteOnly|ReadWrite|Append|Truncate)\b|\bO_(WRONLY|RDWR|TRUNC)\b|fopen\([^)]*"[wa]|ofstream'
inMemory='QDataStream [a-zA-Z_]+\(&|[bB]uffer\.open\(|port->open\('
# The writers that need not replace a file whole:
#  - the user dictionary is appended to, one word at a time, and a failed word is cut off again;
#  - a new empty database is made only where no file is (NewOnly);
#  - the edit-recovery file is written from a signal handler, to a temporary file renamed in place.
allowed='/src/platform/spellchecker\.cpp:|/src/data/schema\.cpp:|/src/platform/quitsignals\.cpp:'
found=$(grep -rnE --include='*.cpp' --include='*.h' "$writes" "$1/src" \
    | grep -v -e '/src/platform/atomicfile\.h:' -e '/src/platform/atomicfile\.cpp:' \
    | grep -vE "$inMemory" | grep -vE "$allowed")
if [ -n "$found" ]; then
    echo "A file opened for writing outside AtomicFile (write it through AtomicFile):"
    echo "$found"
    status=1
fi

[ "$status" -eq 0 ] && echo "Every file is written through AtomicFile"
exit "$status"
