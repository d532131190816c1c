#!/usr/bin/env bash
# Builds the plug-in in Release, installs the VST3 and LV2 for this user and starts the Standalone.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
export CCACHE_SLOPPINESS=time_macros
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target Veltrane_VST3 Veltrane_LV2 Veltrane_Standalone

artefacts=build/release/Veltrane_artefacts/Release
mkdir -p ~/.vst3 ~/.lv2
rm -rf ~/.vst3/Veltrane.vst3 ~/.lv2/Veltrane.lv2
cp -r "$artefacts/VST3/Veltrane.vst3" ~/.vst3/
cp -r "$artefacts/LV2/Veltrane.lv2" ~/.lv2/
echo "Installed ~/.vst3/Veltrane.vst3 and ~/.lv2/Veltrane.lv2"

if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display found: the plug-ins are installed, but the Standalone needs a display to start."
    exit 0
fi
exec "$artefacts/Standalone/Veltrane"
