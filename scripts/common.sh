# Shared by scripts/run and scripts/test: installs missing Debian packages, configures and builds.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${AMBRELL_BUILD_DIR:-$ROOT/build}"

install_packages() {
    local wanted missing=()
    wanted=$(grep -v -E '^\s*(#|$)' "$ROOT/scripts/packages.txt")
    for pkg in $wanted; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# Libraries find their sources by glob; Ninja does not re-run moc when a new header joins a
# library, which ends in "undefined reference to vtable". When the set of source files changes,
# drop the moc time stamps so every moc step runs again.
refresh_moc_when_files_change() {
    local dir=$1 list stamp="$1/.source-files"
    list=$(cd "$ROOT" && find src tests -name '*.h' -o -name '*.cpp' | LC_ALL=C sort | md5sum)
    if [ "$list" != "$(cat "$stamp" 2>/dev/null)" ]; then
        find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
        printf '%s\n' "$list" > "$stamp"
    fi
}

# configure <build folder> <cmake options...>
configure() {
    local dir=$1 generator=() launcher=()
    shift
    [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
    # ccache is optional; where it is installed, rebuilds in other checkouts reuse its objects.
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$ROOT" -B "$dir" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    refresh_moc_when_files_change "$dir"
}

build() {
    install_packages
    configure "$BUILD_DIR"
    cmake --build "$BUILD_DIR" --parallel "$(nproc)" "$@"
}

# The tests again, built with clang under AddressSanitizer and UndefinedBehaviorSanitizer in a build
# folder of their own, with the libFuzzer form of the fuzz targets, whose short runs join the tests
# there. Any sanitizer report fails its test.
SANITIZE_DIR="${AMBRELL_SANITIZE_DIR:-${BUILD_DIR}-sanitize}"

have_clang() {
    command -v clang >/dev/null && command -v clang++ >/dev/null && return 0
    # scripts/packages.txt brings clang: a CI run without it has lost its sanitizer tests.
    if [ "${CI:-}" = true ]; then
        echo "clang not found: the sanitizer tests cannot run" >&2
        exit 1
    fi
    echo "clang not found: the sanitizer tests and the fuzz targets are skipped"
    return 1
}

# Its libraries compile file by file (no unity build), so a file that leans on another's includes
# or names fails here.
build_sanitized() {
    configure "$SANITIZE_DIR" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DAMBRELL_SANITIZE=ON -DAMBRELL_BUILD_BENCHMARKS=OFF -DAMBRELL_UNITY_BUILD=OFF
    cmake --build "$SANITIZE_DIR" --parallel "$(nproc)"
}

# took <what>: how long since the last call (or the start), so a long CI run shows where it went.
_took_since=$SECONDS
took() {
    echo "== $1: $((SECONDS - _took_since)) s"
    _took_since=$SECONDS
}

# run_tests <build folder> <ctest arguments...>
run_tests() {
    local dir=$1
    shift
    (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@")
}
