// Every factory preset renders finite, non-silent audio free of denormals from noise and from
// sines, at every supported rate and at awkward block sizes.

#include "EngineTestRig.h"

#include "BinaryData.h"

using namespace veltrane::test;

namespace
{
// Each embedded preset file, named by its filename without the extension and holding the file's
// whole text as UTF-8.
struct FactoryPreset
{
    juce::String name;
    juce::String xml;
};

// Scans every embedded resource in resource-list order and keeps those whose original filename
// ends in ".morv", ignoring case. Both the test body and the name generator call it, so index i
// names the same preset in both places.
std::vector<FactoryPreset> factoryPresets()
{
    std::vector<FactoryPreset> presets;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String file (BinaryData::originalFilenames[i]);
        if (! file.endsWithIgnoreCase (".morv"))
            continue;
        int size = 0;
        const char* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        // The extension is cut at the last dot, so "Crunchy.morv" gives "Crunchy". The text length
        // comes from the resource's size.
        presets.push_back ({ file.upToLastOccurrenceOf (".", false, false), juce::String::fromUTF8 (data, size) });
    }
    return presets;
}

// Loads a preset file's parameter values into the processor's tree.
void loadPreset (MorvVeltraneAudioProcessor& processor, const juce::String& xmlText)
{
    const auto xml = juce::parseXML (xmlText);
    // On failure, ASSERT_NE ends only this helper. The tapeMix check in the caller then reports
    // that the preset did not load.
    ASSERT_NE (xml, nullptr);
    processor.getValueTreeState().replaceState (juce::ValueTree::fromXml (*xml));
}

// The value a preset file gives one parameter.
float presetValue (const juce::String& xmlText, const char* id)
{
    // Returns -1 when the text does not parse, or when no direct PARAM child carries this id.
    const auto xml = juce::parseXML (xmlText);
    if (xml == nullptr)
        return -1.0f;
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return (float) param->getDoubleAttribute ("value");
    return -1.0f;
}

class FactoryPresetRender : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST (FactoryPresetRenderSetup, EveryFactoryPresetIsEmbedded)
{
    // At least 21 presets must be embedded, matching the 21 indices that INSTANTIATE_TEST_SUITE_P
    // instantiates.
    EXPECT_GE (factoryPresets().size(), 21u);
}

TEST_P (FactoryPresetRender, FiniteAndAudibleAtEveryRateAndBlockSize)
{
    const auto presets = factoryPresets();
    // Guards against an index past the end when fewer presets are embedded than instances were
    // made.
    ASSERT_LT ((size_t) GetParam(), presets.size());
    const auto& preset = presets[(size_t) GetParam()];
    SCOPED_TRACE (preset.name);

    // Five rates times four block sizes gives 20 rigs per preset. Block sizes of 1 and 17 stress
    // per-sample and odd-length processing.
    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const int block : { 1, 17, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block));
            EngineRig rig (rate, block);
            loadPreset (*rig.processor, preset.xml);
            // Compares the loaded tapeMix value with the file's own value, within 1e-3, to show
            // the preset took effect before rendering.
            ASSERT_NEAR (rig.processor->getRawParameterValues()[kTapeMix]->load(), presetValue (preset.xml, ParamIDs::tapeMix), 1.0e-3);
            rig.prepare();

            // Half noise, half a pair of sines; 0.25 s in all.
            const int half = (int) (0.125 * rate);
            // At 48000 Hz, half is 6000 samples, so the noise and the sine pair each last 0.125 s.
            auto noise = makeNoise (2, half, 0.5f);
            auto low = makeSine (2, half, rate, 80.0, 0.4f);
            auto high = makeSine (2, half, rate, 3000.0, 0.2f);
            // The 80 Hz and 3000 Hz sines are summed into `low`, so its peak can reach 0.6.
            for (int ch = 0; ch < 2; ++ch)
                low.addFrom (ch, 0, high, ch, 0, half);

            juce::MidiBuffer midi;
            juce::AudioBuffer<float> empty (2, 0);
            rig.processor->processBlock (empty, midi); // a zero-length block is harmless

            const auto noiseOut = rig.render (noise);
            const auto sineOut = rig.render (low);
            EXPECT_TRUE (allFiniteAndNormal (noiseOut));
            EXPECT_TRUE (allFiniteAndNormal (sineOut));
            for (int ch = 0; ch < 2; ++ch)
            {
                // The RMS is measured over the second half of each render, samples 3000 to 5999 at
                // 48000 Hz. This skips the start, and each value must exceed 1e-3 to count as
                // audible.
                EXPECT_GT (rms (noiseOut, ch, half / 2, half / 2), 1.0e-3);
                EXPECT_GT (rms (sineOut, ch, half / 2, half / 2), 1.0e-3);
            }
        }
}

// Test names keep only ASCII letters and digits from the preset name, plus "_" and the index. The
// index keeps names unique, and an index with no preset is named "missing" followed by that index.
INSTANTIATE_TEST_SUITE_P (AllFactoryPresets, FactoryPresetRender, ::testing::Range (0, 21),
                          [] (const ::testing::TestParamInfo<int>& paramInfo)
                          {
                              const auto presets = factoryPresets();
                              auto name = (size_t) paramInfo.param < presets.size() ? presets[(size_t) paramInfo.param].name
                                                                                : juce::String ("missing") + juce::String (paramInfo.param);
                              return name.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789").toStdString()
                                     + "_" + std::to_string (paramInfo.param);
                          });
