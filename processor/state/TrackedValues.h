#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// Number of parameters whose changes mark an A/B slot dirty: every parameter except "bypassOn".
inline constexpr int kNumTrackedParams = 19;

// How the dirty tracking compares parameter values: as the text a slot would show, at a fixed
// resolution per kind of parameter. Everything here works on fixed buffers and allocates
// nothing, so the parameter listener can use it on the host's audio or automation thread.
namespace TrackedValues
{
// The tracked parameters in bit order of a slot's dirty mask and baseline.
inline constexpr std::array<const char*, kNumTrackedParams> ids {
    "inputGain", "lowCutFreq", "toneTilt", "highCutFreq", "depthGain", "outputGain",
    "tubeMix", "tapeMix", "fetMix", "sslMix", "ureiMix", "neveMix",
    "clipMode", "autoGainOn", "cleanMode", "clarityOn", "globalMix", "outputHpf", "outputLpf"
};

enum class Kind
{
    twoDecimals, // gains, tone, depth and style amounts: "1.23"
    wholeNumber, // modes, switches and global mix: "100"
    lowCut,      // whole Hz, "OFF" below 10 Hz
    highCut      // whole Hz, "OFF" above 20000 Hz
};

Kind kindOf (const juce::String& id) noexcept;

// The display text of a denormalised value, in a fixed buffer.
struct Text
{
    char chars[48] {};
    int length = 0;

    bool operator== (const Text& other) const noexcept;
    bool operator!= (const Text& other) const noexcept { return ! operator== (other); }
    juce::String toString() const { return juce::String (chars, (size_t) length); }
};

Text format (Kind kind, double value) noexcept;

// The normalised value quantised to what the text shows, mapped back to the normalised scale.
// With no parameter, the value clamped to 0..1.
float quantise (Kind kind, const juce::RangedAudioParameter* parameter, float normalised) noexcept;

// True when both normalised values show the same text (within 1e-6 without a parameter).
bool match (Kind kind, const juce::RangedAudioParameter* parameter, float a, float b) noexcept;

// The same three by parameter id, looked up in `apvts`: the display text of a denormalised value,
// the quantised normalised value and the comparison of two normalised values as text.
juce::String formatTrackedValue (const juce::String& id, double value);
float quantiseNormalisedValue (const juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float x);
bool valuesMatchAsText (const juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float a, float b);
} // namespace TrackedValues
