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
    local list stamp="$BUILD_DIR/.source-files"
    list=$(cd "$ROOT" && find src tests -name '*.h' -o -name '*.cpp' | LC_ALL=C sort | md5sum)
    if [ "$list" != "$(cat "$stamp" 2>/dev/null)" ]; then
        find "$BUILD_DIR" -path '*_autogen/timestamp' -delete 2>/dev/null || true
        printf '%s\n' "$list" > "$stamp"
    fi
}

build() {
    install_packages
    local generator=()
    local launcher=()
    [ -f "$BUILD_DIR/CMakeCache.txt" ] || generator=(-G Ninja)
    # ccache is optional; where it is installed, rebuilds in other checkouts reuse its objects.
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$ROOT" -B "$BUILD_DIR" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    refresh_moc_when_files_change
    cmake --build "$BUILD_DIR" --parallel "$(nproc)" "$@"
}

# The libFuzzer form of the fuzz targets needs clang; where clang is installed they are built with
# it in a build folder of their own (the main build's compiler only builds the standalone form).
build_fuzz_targets() {
    local dir="${BUILD_DIR}-fuzz"
    if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
        echo "clang not found: the libFuzzer targets are not built"
        return 0
    fi
    local generator=() launcher=()
    [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$ROOT" -B "$dir" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DAMBRELL_BUILD_TESTS=OFF -DAMBRELL_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" --target fuzz_storeddocument
}
