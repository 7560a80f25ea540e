#!/usr/bin/env bash
# test-shard.sh <part> <parts> <QtTest program> [QtTest options...]
# Runs one of <parts> parts of a QtTest program, so that CTest can spread a slow program over the
# cores. The program's rows (function:tag, or the function alone where it has no data) are taken in
# the order it lists them; part k gets every <parts>-th row, starting from the k-th. Every row falls
# in exactly one part, and rows added later find a part by themselves.
set -euo pipefail

part=$1 parts=$2 program=$3
shift 3
fail() { echo "test-shard: $program: $*" >&2; exit 1; }
[[ $part =~ ^[0-9]+$ && $parts =~ ^[0-9]+$ ]] && ((part >= 1 && part <= parts)) || fail "no part $part of $parts"

functions=$("$program" -functions) || fail "cannot list its functions"
tags=$("$program" -datatags) || fail "cannot list its rows"

# -functions prints "name()" a line; -datatags prints "Class function" or "Class function tag".
functionOf=() tagOf=()
declare -A seen=() whole=()
while IFS= read -r line; do
    [ -n "$line" ] || continue
    rest=${line#* }
    [ "$rest" != "$line" ] || fail "unexpected row listing '$line'"
    function=${rest%% *}
    tag=""
    if [ "$function" != "$rest" ]; then
        tag=${rest#* }
        # QtTest runs only the first of rows tagged alike, and an empty tag names no row: such a
        # function runs whole.
        [ -n "$tag" ] || whole[$function]=1
    fi
    # A global data table would need each row as global:local; no program has one.
    [[ " $rest" != *" __global__ "* ]] || fail "global data rows are not shared out"
    key="$function:$tag"
    [ -z "${seen[$key]:-}" ] || whole[$function]=1
    seen[$key]=1
    functionOf+=("$function")
    tagOf+=("$tag")
done <<<"$tags"
declare -A listed=()
rows=()
for i in "${!functionOf[@]}"; do
    function=${functionOf[$i]} tag=${tagOf[$i]}
    if [ -n "${whole[$function]:-}" ] || [ -z "$tag" ]; then
        [ -z "${listed[$function]:-}" ] || continue
        rows+=("$function")
    else
        rows+=("$function:$tag")
    fi
    listed[$function]=1
done
((${#rows[@]} > 0)) || fail "lists no test function"
while IFS= read -r line; do
    [ -n "$line" ] || continue
    [ -n "${listed[${line%()}]:-}" ] || fail "function ${line%()} is in no row of the listing"
done <<<"$functions"

mine=()
for ((i = part - 1; i < ${#rows[@]}; i += parts)); do
    mine+=("${rows[$i]}")
done
# Given no rows, the program would run them all.
((${#mine[@]} > 0)) || fail "has fewer rows than parts ($parts)"
exec "$program" "$@" "${mine[@]}"
