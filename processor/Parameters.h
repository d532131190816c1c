#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// Parameter IDs, in the order the host sees them (and the order of the raw-value cache).
namespace ParamIDs
{
inline constexpr const char* bypassOn = "bypassOn";
inline constexpr const char* inputGain = "inputGain";
inline constexpr const char* outputGain = "outputGain";
inline constexpr const char* depthGain = "depthGain";
inline constexpr const char* toneTilt = "toneTilt";
inline constexpr const char* lowCutFreq = "lowCutFreq";
inline constexpr const char* highCutFreq = "highCutFreq";
inline constexpr const char* outputHpf = "outputHpf";
inline constexpr const char* outputLpf = "outputLpf";
inline constexpr const char* fetMix = "fetMix";
inline constexpr const char* tubeMix = "tubeMix";
inline constexpr const char* tapeMix = "tapeMix";
inline constexpr const char* ureiMix = "ureiMix";
inline constexpr const char* sslMix = "sslMix";
inline constexpr const char* neveMix = "neveMix";
inline constexpr const char* autoGainOn = "autoGainOn";
inline constexpr const char* clarityOn = "clarityOn";
inline constexpr const char* cleanMode = "cleanMode";
inline constexpr const char* clipMode = "clipMode";
inline constexpr const char* globalMix = "globalMix";
} // namespace ParamIDs

// The type of the parameter tree's state: the root of every slot state and preset file. Code
// that checks a tree against it uses this, never the live tree's type, which a host restore
// may be replacing on another thread.
inline constexpr const char* kParameterTreeType = "VeltraneParamsV2";

// Index of each parameter in the raw-value cache (same order as the host sees them).
enum ParamIndex : int
{
    kBypassOn = 0,
    kInputGain,
    kOutputGain,
    kDepthGain,
    kToneTilt,
    kLowCutFreq,
    kHighCutFreq,
    kOutputHpf,
    kOutputLpf,
    kFetMix,
    kTubeMix,
    kTapeMix,
    kUreiMix,
    kSslMix,
    kNeveMix,
    kAutoGainOn,
    kClarityOn,
    kCleanMode,
    kClipMode,
    kGlobalMix,
    kNumParams
};

inline constexpr std::array<const char*, kNumParams> allParameterIds {
    ParamIDs::bypassOn,  ParamIDs::inputGain,  ParamIDs::outputGain, ParamIDs::depthGain,
    ParamIDs::toneTilt,  ParamIDs::lowCutFreq, ParamIDs::highCutFreq, ParamIDs::outputHpf,
    ParamIDs::outputLpf, ParamIDs::fetMix,     ParamIDs::tubeMix,    ParamIDs::tapeMix,
    ParamIDs::ureiMix,   ParamIDs::sslMix,     ParamIDs::neveMix,    ParamIDs::autoGainOn,
    ParamIDs::clarityOn, ParamIDs::cleanMode,  ParamIDs::clipMode,   ParamIDs::globalMix
};

// Filter OFF values: low-cuts are off at 0 Hz, high-cuts at 20001 Hz.
inline constexpr float kLowCutOffValue = 0.0f;
inline constexpr float kHighCutOffValue = 20001.0f;
inline constexpr float kFilterOffZone = 0.02f;

// Rounds to the nearest whole number with halves away from zero.
float roundHalfAway (float v) noexcept;

float sanitiseLowCutValue (float v) noexcept;
float sanitiseHighCutValue (float v) noexcept;
bool isLowCutActive (float v) noexcept;
bool isHighCutActive (float v) noexcept;
float lowCutDspFrequency (float v) noexcept;
float highCutDspFrequency (float v) noexcept;
bool isLowCutParamId (const juce::String& id) noexcept;
bool isHighCutParamId (const juce::String& id) noexcept;

juce::NormalisableRange<float> makeLowCutRange (float centre);
juce::NormalisableRange<float> makeHighCutRange (float centre);

juce::String lowCutValueToText (float v);
juce::String highCutValueToText (float v);
float lowCutTextToValue (const juce::String& text);
float highCutTextToValue (const juce::String& text);

juce::AudioProcessorValueTreeState::ParameterLayout createVeltraneParameterLayout();
