#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12 (as root), then
# configures and builds. Packages already present are not touched. Its
# arguments go to the build: `--target brindlewick` builds the program alone;
# none builds everything, the tests and benchmarks too.
# libturbojpeg0-dev (found through pkgconf) turns JPEGs without loss.
# zlib1g-dev inflates a shared thumbnail's data within its bound.
# libraw-dev (LibRaw) reads camera RAW files and their embedded previews.
# libheif-dev reads HEIC, HEIF and AVIF; libheif-examples gives heif-enc,
# which writes the tests' HEIF files and the fuzzer's seeds.
# libjxl-dev reads JPEG XL; libjxl-tools gives cjxl, which writes the tests'
# JPEG XL files and the fuzzer's seeds.
# libexiv2-dev reads the camera's data of a photo.
# qt6-translations-l10n gives the standard dialogs their Russian texts.
# qt6-image-formats-plugins holds Qt's TIFF and WebP readers, which show
# those files (PNG and GIF are read by Qt itself). The
# validators and dpkg-dev (with file, which CPack asks) check the install and
# build the Debian package in the tests. clang with its sanitizer and
# libFuzzer runtimes builds the checks of scripts/fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make qt6-base-dev libgl-dev libjpeg62-turbo-dev
          libturbojpeg0-dev zlib1g-dev libraw-dev pkgconf
          libheif-dev libheif-examples libjxl-dev libjxl-tools libseccomp-dev
          libexiv2-dev
          qt6-translations-l10n qt6-image-formats-plugins
          xvfb xauth x11-apps x11-utils fonts-dejavu-core
          desktop-file-utils appstream dpkg-dev file
          clang libclang-rt-dev)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" "$@"
