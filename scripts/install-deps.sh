#!/usr/bin/env bash
# Installs the Debian packages the client builds and tests with; does nothing when all are present.
set -euo pipefail

packages=(
    # libraries the client calls
    libcrypto++-dev libtinyxml-dev liblzo2-dev
    # what the platform layer is built over
    libsdl2-dev libgl-dev libopengl-dev libgl1-mesa-dri libegl-mesa0 libegl-dev libopenal-dev libsndfile1-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libode-dev libpng-dev xvfb xauth
    zlib1g-dev
    # the X server's core fonts: SDL's X11 message box draws with them, and without them shows nothing
    xfonts-base
    # build and test tools
    cmake ninja-build ccache g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libenet-dev
    # a linker that links the large test programs in seconds and little memory (used when present)
    mold
    # the test kit answers dialogs on its own X server through Xlib, moves its pointer and types on it
    # through the X test extension, and reads the server's pointer image through the fixes extension
    libx11-dev libxtst-dev libxfixes-dev
    # the second compiler: CI's clang build, and the fuzz preset with libFuzzer and the sanitizers' runtimes
    clang libclang-rt-dev
    # independent GIF coder: checks the GIF writer's output in tests and is the GIF benchmarks' reference
    libgif-dev
    # the mesh build tools' benchmark reference (stripifier and vertex welding)
    libmeshoptimizer-dev
    # the ground cover's noise benchmark reference (fractal Perlin sum)
    libstb-dev
    # the network avatars' benchmark reference (quaternion slerp)
    libglm-dev
)

# One query for the whole list: asking dpkg package by package takes a second. dpkg-query fails when it
# knows a package not at all (as on a fresh machine), which must not end the script before it installs.
installed=" $({ dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null || true; } |
    awk '$1 == "ii" { printf "%s ", $2 }')"
missing=()
for p in "${packages[@]}"; do
    [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
