#!/bin/sh
# QSaveFile::commit() renames even when its last flush failed (Qt 6.4), so every file is written
# through AtomicFile, which checks the flush and reads the file back; fail when a new QSaveFile appears.
found=$(grep -rl --include='*.cpp' --include='*.h' -e QSaveFile "$1/src" | grep -v -e '/src/platform/atomicfile\.h$' -e '/src/platform/atomicfile\.cpp$')
[ -z "$found" ] || { echo "QSaveFile used outside src/platform/atomicfile:"; echo "$found"; exit 1; }
echo "QSaveFile only in src/platform/atomicfile"
