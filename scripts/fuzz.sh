#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) into build-fuzz and runs every test
# there; any report of either ends the run. Then runs each fuzz target of
# tests/fuzz for FUZZ_SECONDS (60 by default) on seeds made by our own
# corpus maker and on the regression corpus; the targets of the formats read
# through Qt's readers, whose code is mostly Qt's own, for half as long
# (FUZZ_QT_SECONDS), and so do the camera RAW and HEIF decoders, whose
# code is mostly LibRaw's and libheif's. Inputs that fail land in
# build-fuzz/findings. Needs the packages scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
qt_seconds=${FUZZ_QT_SECONDS:-$((seconds / 2))}
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DBRINDLEWICK_SANITIZE=ON -DBRINDLEWICK_FUZZ=ON
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks of the libraries themselves, which are not ours to mend.
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

rm -rf "$build/seeds"
"$build/tests/fuzz/bw_makecorpus" seeds "$build/seeds"
# The corpus maker writes no HEIF: heif-enc encodes a few of its PNG seeds,
# with thumbnails, and one as AVIF.
mkdir -p "$build/seeds/heif"
for picture in rgb alpha grey; do
    heif-enc -t 8 -o "$build/seeds/heif/$picture.heic" "$build/seeds/png/$picture.png" >/dev/null
done
heif-enc -A -o "$build/seeds/heif/rgb.avif" "$build/seeds/png/rgb.png" >/dev/null
# Nor JPEG XL: cjxl encodes the same seeds, lossy and progressive, and
# without loss.
mkdir -p "$build/seeds/jxl"
for picture in rgb alpha grey; do
    cjxl "$build/seeds/png/$picture.png" "$build/seeds/jxl/$picture.jxl" -d 1 -p --quiet
    cjxl "$build/seeds/png/$picture.png" "$build/seeds/jxl/$picture-lossless.jxl" -d 0 --quiet
done
mkdir -p "$build/findings"
# The RAW and HEIF decoders are not run here: a minute of fuzzing finds
# faults inside LibRaw 0.20 and libheif themselves (a crash in LibRaw's TIFF
# parser, small leaks in libheif), which are why those decoders are to run
# in a separate process. Run them by hand: FUZZ_TARGETS="raw heif". Nor is
# the JPEG XL decoder yet, whose fuzzing has not been run: FUZZ_TARGETS=jxl.
for target in ${FUZZ_TARGETS:-jpeg bitmap icon settings exif thumbnail png gif webp tiff}; do
    run=$seconds
    case $target in
        jpeg) dict=tests/fuzz/jpeg.dict ;;
        settings) dict=tests/fuzz/settings.dict ;;
        exif) dict=tests/fuzz/exif.dict ;;
        thumbnail) dict=tests/fuzz/thumbnail.dict ;;
        png | gif | webp | tiff)
            dict=tests/fuzz/qtformats.dict
            run=$qt_seconds
            ;;
        raw)
            dict=tests/fuzz/raw.dict
            run=$qt_seconds
            ;;
        heif)
            dict=tests/fuzz/heif.dict
            run=$qt_seconds
            ;;
        jxl)
            dict=tests/fuzz/jxl.dict
            run=$qt_seconds
            ;;
        *) dict=tests/fuzz/bitmap.dict ;;
    esac
    # New inputs go to the first folder, which a later run starts from.
    mkdir -p "$build/corpus/$target"
    corpora=("$build/corpus/$target" "$build/seeds/$target")
    if [ -d "tests/fuzz/regressions/$target" ]; then
        corpora+=("tests/fuzz/regressions/$target")
    fi
    echo "fuzzing $target for $run s"
    # A single allocation of 256 MB from inputs of at most 64 KB is a bomb;
    # an input that takes 10 s is a stall.
    # libpng writes its complaint about each damaged embedded PNG straight to
    # stderr, by the hundred thousand; they would bury the fuzzer's report.
    # The fuzzer's status still decides the run (pipefail).
    "$build/tests/fuzz/fuzz_$target" -max_total_time="$run" -max_len=65536 \
        -timeout=10 -malloc_limit_mb=256 -rss_limit_mb=2048 -print_final_stats=1 \
        -dict="$dict" -artifact_prefix="$build/findings/$target-" \
        "${corpora[@]}" 2>&1 | grep -v '^libpng error: '
done
