#!/usr/bin/env bash
# Installs the Debian packages the build needs. With --test, also the test tools.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libgl-dev libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    lv2-dev libhwy-dev
)
if [[ "${1:-}" == "--test" ]]; then
    # Installed fonts for the preset-name tests to draw what the embedded fonts lack: Japanese,
    # Chinese and Korean (wqy-microhei), emoji (Symbola) and a sans-serif for the rest (DejaVu).
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth lilv-utils locales xdotool
               fonts-dejavu-core fonts-wqy-microhei fonts-symbola)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number-entry tests check that a comma-decimal locale changes nothing: they need one.
if [[ "${1:-}" == "--test" ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: could not generate de_DE.UTF-8"
fi
