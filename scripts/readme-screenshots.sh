#!/usr/bin/env bash
# Remakes the README's pictures of the program, docs/photo-mode.png,
# docs/slides-mode.png and docs/panorama-mode.png: draws a folder of
# landscape photos of our own, opens it in the real program under Xvfb with
# scratch settings, switches the view with the program's keys and captures
# the window after each. Run it after a change to the look (Debian 12, as
# root; it installs ImageMagick and xdotool when they are missing).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

tools=()
command -v convert > /dev/null || tools+=(imagemagick)
command -v xdotool > /dev/null || tools+=(xdotool)
if [ ${#tools[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${tools[@]}"
fi
bash scripts/setup.sh --target brindlewick

scratch=$(mktemp -d /tmp/photos.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
photos="$scratch/Лето в горах"
mkdir -p "$photos" "$scratch/config" "$scratch/shots"

# One landscape: a sky in one of a few lights, a sun, soft clouds, three
# ridges fading with distance, sometimes a lake, trees on the near slope.
w=1600
h=1067
pick() { echo $(($1 + RANDOM % ($2 - $1 + 1))); }
ridge() { # three waves around height $1, swinging by up to $2, closed below
    awk -v seed="$RANDOM" -v base="$1" -v swing="$2" -v w="$w" -v h="$h" 'BEGIN {
        srand(seed)
        for (i = 1; i <= 3; i++) {
            a[i] = swing / (i + 1) * (0.5 + rand())
            f[i] = (i * 1.7 + rand()) * 3.1416 / w
            p[i] = rand() * 6.283
        }
        printf "M 0,%d", h
        for (x = 0; x <= w; x += 20) {
            y = base
            for (i = 1; i <= 3; i++) y += a[i] * sin(x * f[i] + p[i])
            printf " L %d,%d", x, y
        }
        printf " L %d,%d Z", w, h
    }'
}
landscape() { # FILE SEED
    RANDOM=$2
    local skies=("#2f6fd0 #bfdcff" "#1f2a6b #ff9d5c" "#6fa8e6 #fbe3bc"
                 "#7d8b9c #dfe5ea" "#3a2f6b #f7b267" "#4a90e2 #e8f4ff")
    local hills=("#5f7f9a #4e7a3a #2f5a22" "#6a6f92 #5a6b35 #3a4a1f"
                 "#7c95a8 #6b8f3e #41672a" "#8090a0 #5c7d4c #39553a")
    local top bottom far mid near
    read -r top bottom <<< "${skies[RANDOM % ${#skies[@]}]}"
    read -r far mid near <<< "${hills[RANDOM % ${#hills[@]}]}"
    local sunx suny sunr
    sunx=$(pick 150 1450)
    suny=$(pick 120 380)
    sunr=$(pick 40 70)
    local clouds=() cx cy rx ry
    for _ in $(seq "$(pick 2 6)"); do
        cx=$(pick 0 1600) cy=$(pick 60 350) rx=$(pick 80 220) ry=$(pick 20 45)
        clouds+=(-draw "ellipse $cx,$cy $rx,$ry 0,360"
                 -draw "ellipse $((cx + rx / 2)),$((cy - ry / 2)) $((rx / 2)),$ry 0,360")
    done
    local lake=() treebottom=1040
    if ((RANDOM % 3 == 0)); then
        treebottom=935
        lake=(-fill "#5d8fb8" -draw "rectangle 0,950 $w,$h"
              -fill "#7aa6c8" -draw "rectangle 0,950 $w,962")
    fi
    local trees=() tx ty th tw
    for _ in $(seq "$(pick 4 14)"); do
        tx=$(pick 0 1600) ty=$(pick 890 "$treebottom") th=$(pick 90 200)
        tw=$((th / 3))
        if ((RANDOM % 2)); then
            trees+=(-fill "#5a3b1e" -draw "rectangle $((tx - 5)),$((ty - th / 4)) $((tx + 5)),$ty"
                    -fill "#1e3d1a"
                    -draw "polygon $tx,$((ty - th)) $((tx - tw)),$((ty - th / 4)) $((tx + tw)),$((ty - th / 4))")
        else
            trees+=(-fill "#5a3b1e" -draw "rectangle $((tx - 6)),$((ty - th / 2)) $((tx + 6)),$ty"
                    -fill "#2e5e24"
                    -draw "circle $tx,$((ty - th * 2 / 3)) $((tx + tw)),$((ty - th * 2 / 3))")
        fi
    done
    convert -size ${w}x${h} "gradient:$top-$bottom" \
        \( -size ${w}x${h} xc:none -fill "#fff6d0" \
           -draw "circle $sunx,$suny $((sunx + sunr)),$suny" \
           -resize 25% -blur 0x2 -resize 400% \) -composite \
        \( -size ${w}x${h} xc:none -fill "#ffffffd0" "${clouds[@]}" \
           -resize 25% -blur 0x3 -resize 400% \) -composite \
        -fill "$far" -draw "path '$(ridge 560 160)'" \
        -fill "$mid" -draw "path '$(ridge 700 140)'" \
        -fill "$near" -draw "path '$(ridge 850 120)'" \
        "${lake[@]}" "${trees[@]}" \
        -quality 90 "$1"
}
echo "drawing photos"
for n in $(seq 1 18); do
    landscape "$photos/DSC_$((4100 + n)).jpg" $((n * 1237)) &
done
wait

# The window takes its default place on a first start, 50 pixels in from
# each edge of the screen: 1024 x 700 here.
echo "capturing"
# shellcheck disable=SC2016 # the script's own variables, expanded inside
XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" xvfb-run -a -s "-screen 0 1124x800x24" bash -c '
    set -euo pipefail
    shots=$3
    # Dates in the file line in Russian, as its users see them.
    LANG=ru_RU.UTF-8 "$1" "$2" & pid=$!
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "^Brindlewick" 2> /dev/null | head -n1) && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no main window"; kill $pid; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$window")"
    x=$X y=$Y w=$WIDTH h=$HEIGHT
    # No window manager gives it the keyboard.
    xdotool windowfocus --sync "$window"
    shoot() { # NAME, after the slides are drawn
        sleep 4
        import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shots/$1.png"
    }
    # The pointer on the picture, then on a slide, fills the file line.
    xdotool mousemove $((x + w * 2 / 3)) $((y + h / 2))
    shoot photo-mode
    xdotool key alt+s
    sleep 3
    xdotool mousemove $((x + w * 2 / 3)) $((y + h - 70))
    shoot slides-mode
    xdotool key alt+p
    shoot panorama-mode
    kill -TERM $pid
    wait $pid
' _ "$repo/build/brindlewick" "$photos" "$scratch/shots"

# Each picture under 300 KB: scaled down until it fits.
mkdir -p docs
for name in photo-mode slides-mode panorama-mode; do
    for width in 1024 960 900 840 780 720; do
        convert "$scratch/shots/$name.png" -resize "${width}x" -strip \
            -define png:compression-level=9 "docs/$name.png"
        [ "$(stat -c %s "docs/$name.png")" -lt 300000 ] && break
    done
    [ "$(stat -c %s "docs/$name.png")" -lt 300000 ] || { echo "docs/$name.png too large"; exit 1; }
    echo "docs/$name.png: $(identify -format '%wx%h' "docs/$name.png"), $(stat -c %s "docs/$name.png") bytes"
done
