#!/usr/bin/env bash
# check_shards.sh <test-shard.sh> <shard sample program>
# Every row of the sample runs in exactly one of the parts, whatever the number of parts; a program
# that lists nothing or cannot be listed fails every part.
set -uo pipefail
shard=$1 sample=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

expected=$(printf '%s\n' 'plain()' 'rows(A4, 600 dpi)' 'rows(a:b)' 'rows(trailing )' 'rows((brackets))' \
    "rows(quote ' and \")" 'rows(tag*)' 'rows(x)' 'sameTags(same)' 'sameTags(same)' 'noRows()' 'last()' | LC_ALL=C sort)
for parts in 1 2 3 11; do
    ran=""
    for ((part = 1; part <= parts; part++)); do
        out=$(bash "$shard" "$part" "$parts" "$sample" -o -,txt) || fail "part $part of $parts failed: $out"
        ran+=$(sed -n 's/^PASS   : ShardSample::\(.*\)$/\1/p' <<<"$out" | grep -v -E '^(initTestCase|cleanupTestCase)\(\)$')$'\n'
    done
    ran=$(grep -v '^$' <<<"$ran" | LC_ALL=C sort)
    [ "$ran" = "$expected" ] || fail "$parts parts ran"$'\n'"$ran"$'\n'"instead of"$'\n'"$expected"
done

for args in "12 12 $sample" "0 2 $sample" "3 2 $sample" "1 2 true" "1 2 false"; do
    # shellcheck disable=SC2086
    if bash "$shard" $args >/dev/null 2>&1; then fail "test-shard.sh $args passed"; fi
done
exit "$failed"
