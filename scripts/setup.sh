# shellcheck shell=bash
# The set-up that the scripts share. Sourcing it moves to the top of the checkout.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

juceVersion=$(<cmake/juce-version)
juceFolder=$PWD/build/juce-$juceVersion

packages=(
    # Building, and fetching JUCE
    g++ cmake ninja-build pkgconf dpkg-dev debian-archive-keyring
    # What JUCE compiles against
    libfreetype-dev libfontconfig-dev zlib1g-dev libpng-dev libjpeg-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    # Showing the window, and clicking in it
    fonts-liberation xvfb xauth openbox xdotool
    # Testing and measuring
    libgtest-dev libbenchmark-dev
)

# The window's boxes are sized for macOS's default typeface; Liberation Sans is of like width.
export JUCE_FONT_PATH=/usr/share/fonts/truetype/liberation

fail()
{
    echo "$(basename "$0"): $*" >&2
    exit 1
}

asRoot()
{
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

installPackages()
{
    local package missing=()

    for package in "$@"; do
        [[ $(dpkg-query --show --showformat='${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] \
            || missing+=("$package")
    done

    ((${#missing[@]} > 0)) || return 0

    echo "Installing ${missing[*]}"
    asRoot apt-get -qq update || echo "Some package lists could not be refreshed; going on with those at hand." >&2
    asRoot env DEBIAN_FRONTEND=noninteractive apt-get -qq install --no-install-recommends "${missing[@]}" >/dev/null \
        || fail "these packages are missing and could not be installed (that takes root or sudo): ${missing[*]}"
}

findDebianMirror()
{
    # shellcheck disable=SC2016 # apt expands it, not the shell
    apt-get indextargets --format '$(REPO_URI)' 'Label: Debian' 'Identifier: Packages' | sed -n 1p
}

# Debian 12 only has JUCE 7, so this takes Debian 13's source package. apt works on lists of its
# own here: it still checks signatures, and the system's set-up never hears of Debian 13.
fetchJuce()
{
    [[ ! -d $juceFolder ]] || return 0

    [[ -n $(findDebianMirror) ]] || asRoot apt-get -qq update || true
    local mirror work=$PWD/build/juce-download
    mirror=$(findDebianMirror)

    # Debian's relatives, such as Ubuntu, have its packages but not its mirrors.
    if [[ -z $mirror ]]; then
        echo "apt knows no Debian mirror, so JUCE $juceVersion is left to CMake to fetch"
        return 0
    fi

    echo "Fetching JUCE $juceVersion"
    rm -rf "$work"
    mkdir -p "$work"/{lists/partial,cache,sources.list.d}
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" >"$work/sources.list"

    local apt=(apt-get -qq -o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/sources.list.d"
               -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "APT::Sandbox::User=$(id -un)")

    "${apt[@]}" update --error-on=any || fail "Debian 13's list of sources could not be fetched from $mirror"
    (cd "$work" && "${apt[@]}" source juce >/dev/null) || fail "Debian 13's source package juce could not be fetched"

    # The folder is named after the upstream version, whatever the Debian revision.
    [[ -d $work/juce-$juceVersion+ds ]] || fail "Debian 13's source package juce is no longer JUCE $juceVersion"
    mv "$work/juce-$juceVersion+ds" "$juceFolder"
    rm -rf "$work"
}

# build VARIANT [TARGET...] brings build/VARIANT up to date. VARIANT is release, address or thread.
build()
{
    local variant=$1 options=()
    shift

    [[ $variant == release ]] || options+=("-DVEMORA_SANITIZER=$variant")

    if [[ -f /etc/debian_version ]]; then
        installPackages "${packages[@]}"

        # Once CMake has fetched JUCE, looking for a mirror again would only ask for sudo on every run.
        [[ -d build/$variant/_deps/juce-src ]] || fetchJuce
        [[ ! -d $juceFolder ]] || options+=("-DFETCHCONTENT_SOURCE_DIR_JUCE=$juceFolder")
    fi

    command -v cmake >/dev/null || fail "CMake is missing"
    command -v ninja >/dev/null || fail "Ninja is missing"

    [[ -f build/$variant/build.ninja ]] || cmake -S . -B "build/$variant" -G Ninja "${options[@]}"
    cmake --build "build/$variant" --target "${@:-all}"
}
