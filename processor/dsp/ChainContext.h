#pragma once

#include "processor/Parameters.h"
#include "processor/dsp/CoeffBundle.h"
#include "processor/dsp/EngineRamps.h"

#include <array>
#include <atomic>

// Modes of the "cleanMode" choice and of the "clipMode" choice.
enum EngineMode : int
{
    kModeVelt = 0,
    kModeVeltter = 1,
    kModeClean = 2
};

enum ClipMode : int
{
    kClipOff = 0,
    kClipSafe = 1,
    kClipAggro = 2
};

using RawParameterArray = std::array<std::atomic<float>*, kNumParams>;

// The twenty raw parameter values, read once at the start of a sub-block.
struct ParameterSnapshot
{
    std::array<float, kNumParams> raw {};

    void read (const RawParameterArray& pointers) noexcept;

    float operator[] (ParamIndex index) const noexcept { return raw[(size_t) index]; }
    bool isOn (ParamIndex index) const noexcept { return raw[(size_t) index] > 0.5f; }

    // A style's amount: its mix parameter / 100 (0..1).
    float amount (ParamIndex index) const noexcept { return raw[(size_t) index] / 100.0f; }

    // Integer part of the mode and clip-mode values, kept to the valid choices.
    int mode() const noexcept;
    int clipMode() const noexcept;
};

// Everything a stage reads for one sub-block. Built by the engine's processChain after its
// set-up steps; stages read it and write only their own state and the audio.
struct ChainContext
{
    const ParameterSnapshot* params = nullptr;
    const RampBlocks* ramps = nullptr; // the expanded per-sample ramps
    EngineRamps* engineRamps = nullptr; // for the ramps a stage expands or advances itself
    const juce::AudioBuffer<float>* dryBuffer = nullptr; // the sub-block's input, before any stage

    float sampleRate = 44100.0f;
    int numSamples = 0;
    int numChannels = 0;
    int mode = kModeVelt;
    int clipMode = kClipOff;

    bool v3Enabled = false;
    float v3DriftAmount = 0.0f; // v3Amount limited to 0..5 when V3 is on, else 0

    float lowCutQ = 0.707f;     // the low-cut resonance of this sub-block

    const CoeffBundle* coeffBundle = nullptr; // the style-filter sets the filters now hold
};
