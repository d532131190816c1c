/*
 * Loads the built VST3 and LV2 bundles through JUCE's hosting and checks them as a host sees them:
 * the description, the twenty parameters and their default texts, bus layouts, sound passing
 * through, saved state and deterministic offline rendering. Each parameterised case gets a fresh
 * instance from SetUp and releases it in TearDown. runSine prepares, runs and releases the
 * instance itself, so a case can call it after changing the layout or the state. Cases that need a
 * second instance load it themselves and drop it before the fixture's.
 */
#include "PluginLoading.h"

#include <gtest/gtest.h>

#include <cmath>

using veltrane::host::Format;

namespace
{
// One parameter as the host should show it. The texts differ per format because each wrapper
// formats values its own way.
struct ExpectedParam
{
    const char* id;
    const char* name;
    const char* vst3Text; // the plug-in's own text, passed through by the VST3 wrapper
    const char* lv2Text;  // LV2 hosts format plain values themselves; toggles and choices use scale points
};

// Listed in the VST3 index order: the shown test reads params[i] against entry i for VST3, and the
// VST3-only case relies on indices 5 to 8 being the four filter parameters.
const ExpectedParam expectedParams[] = {
    { "bypassOn", "Bypass", "Off", "Off" },
    { "inputGain", "Input", "0.00", "0" },
    { "outputGain", "Output", "0.00", "0" },
    { "depthGain", "Depth", "0.00", "0" },
    { "toneTilt", "Tone", "0.00", "0" },
    { "lowCutFreq", "Input HPF", "OFF", "0" },
    { "highCutFreq", "Input LPF", "OFF", "20001" },
    { "outputHpf", "Output HPF", "OFF", "0" },
    { "outputLpf", "Output LPF", "OFF", "20001" },
    { "fetMix", "FET", "0.00", "0" },
    { "tubeMix", "TUBE", "0.00", "0" },
    { "tapeMix", "TAPE", "0.00", "0" },
    { "ureiMix", "VELT", "0.00", "0" },
    { "sslMix", "PUNCH", "0.00", "0" },
    { "neveMix", "WARMTH", "0.00", "0" },
    { "autoGainOn", "Auto Gain", "Off", "Off" },
    { "clarityOn", "Tone Mode", "On", "On" },
    { "cleanMode", "Veltrane Mode", "VELT", "VELT" },
    { "clipMode", "Limiter Mode", "SAFE", "SAFE" },
    { "globalMix", "Global Mix", "100.00", "100" },
};

constexpr double sampleRate = 48000.0;
// With 48 kHz this gives 24000 / 512 = 46 whole blocks, about 0.49 s, in runSine.
constexpr int blockSize = 512;

class HostedPlugin : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = veltrane::host::loadBuiltPlugin (GetParam(), sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    // releaseResources runs before the instance is destroyed, as a host would do.
    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    // Returns the first parameter whose name, cut to 100 characters, matches exactly, or null when
    // none does.
    juce::AudioProcessorParameter* paramByName (const juce::String& name) const
    {
        return paramByNameIn (*plugin, name);
    }

    static juce::AudioProcessorParameter* paramByNameIn (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    // Runs a 1 kHz sine at -12 dBFS through the plug-in for half a second and returns the
    // output's peak and RMS over the last block, or -1 when anything came out non-finite.
    std::pair<float, float> runSine (int numChannels)
    {
        // The channel count must match the layout the caller set, or processBlock gets a buffer of
        // the wrong width.
        plugin->setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;
        const auto step = juce::MathConstants<double>::twoPi * 1000.0 / sampleRate;
        double phase = 0.0;
        // An amplitude of 0.25 is about -12 dBFS, so a plug-in near unity gain gives an RMS of
        // about 0.18.
        float peak = 0.0f, rms = 0.0f;

        // Integer division drops the part of a block, so the run is a little shorter than half a
        // second.
        for (int block = 0; block < (int) (sampleRate / 2) / blockSize; ++block)
        {
            for (int i = 0; i < blockSize; ++i, phase += step)
                for (int c = 0; c < numChannels; ++c)
                    buffer.setSample (c, i, 0.25f * (float) std::sin (phase));

            plugin->processBlock (buffer, midi);

            // Every block is scanned, not only the last one, so a transient NaN anywhere fails the
            // case.
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        return { -1.0f, -1.0f };
        }
        // The largest value over the channels is kept, so a single live channel is enough to pass.
        for (int c = 0; c < numChannels; ++c)
        {
            peak = std::max (peak, buffer.getMagnitude (c, 0, blockSize));
            rms = std::max (rms, buffer.getRMSLevel (c, 0, blockSize));
        }
        plugin->releaseResources();
        return { peak, rms };
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// Names each instance of a test after its format rather than a number.
std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return veltrane::host::formatName (info.param);
}

// One input bus and one output bus, the only shape the layout checks use.
juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace

TEST_P (HostedPlugin, IsFoundAndNamedAsTheProduct)
{
    juce::String error;
    // The description comes from scanning the bundle, apart from the loaded instance, so both the
    // scan and the instance are checked.
    const auto description = veltrane::host::describeBuiltPlugin (GetParam(), error);
    ASSERT_NE (description, nullptr) << error;

    EXPECT_EQ (description->name, "Veltrane");
    EXPECT_EQ (description->manufacturerName, "morvDSP");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (plugin->getName(), "Veltrane");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    // Version and category are checked only for VST3; an LV2 is identified by its URI instead.
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (description->version, "1.3.0");
        EXPECT_EQ (description->category, "Fx|Distortion");
    }
    else
    {
        EXPECT_EQ (description->fileOrIdentifier, veltrane::host::lv2Uri());
    }
}

TEST_P (HostedPlugin, ShowsTheTwentyParametersWithTheirNamesAndDefaultTexts)
{
    const auto params = plugin->getParameters();
    // The VST3 wrapper may add its own host bypass after the plug-in's parameters.
    ASSERT_GE (params.size(), 20);
    ASSERT_LE (params.size(), 21);

    // Only the twenty known entries are checked, so an extra host bypass at index 20 is never
    // compared.
    for (int i = 0; i < 20; ++i)
    {
        const auto& expected = expectedParams[i];
        SCOPED_TRACE (expected.id);

        // VST3 keeps the plug-in's order. JUCE's LV2 host sorts the parameters by URI and
        // names them "des:" + URI, so there they are found by ID.
        juce::AudioProcessorParameter* p = nullptr;
        if (GetParam() == Format::vst3)
        {
            p = params[i];
        }
        else
        {
            // The URI of the bundle and the plug-in's own ID joined with colons, after the "des:"
            // prefix.
            const auto id = "des:" + veltrane::host::lv2Uri() + ":" + expected.id;
            for (auto* candidate : params)
                if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (candidate))
                    if (hosted->getParameterID() == id)
                        p = candidate;
        }
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getName (100), juce::String (expected.name));
        EXPECT_EQ (p->getCurrentValueAsText(), juce::String (GetParam() == Format::vst3 ? expected.vst3Text : expected.lv2Text));
        // Each parameter is expected still at its default, since nothing has touched this fresh
        // instance.
        EXPECT_EQ (p->getValue(), p->getDefaultValue());
        EXPECT_TRUE (p->isAutomatable());
    }
}

TEST_P (HostedPlugin, AcceptsMatchingMonoOrStereoLayoutsOnly)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    EXPECT_TRUE (plugin->setBusesLayout (makeLayout (stereo, stereo)));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    // Mismatched channel counts are refused in both formats, before the format-specific checks.
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (makeLayout (mono, stereo)));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (makeLayout (stereo, mono)));

    if (GetParam() == Format::vst3)
    {
        EXPECT_TRUE (plugin->setBusesLayout (makeLayout (mono, mono)));
        EXPECT_EQ (plugin->getTotalNumInputChannels(), 1);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);
        // Going back to stereo shows the mono layout did not stick.
        EXPECT_TRUE (plugin->setBusesLayout (makeLayout (stereo, stereo)));
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    }
    else
    {
        // An LV2 bundle declares fixed ports: JUCE exports the default stereo layout only.
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (makeLayout (mono, mono)));
    }
}

TEST_P (HostedPlugin, PassesAudioInEveryLayout)
{
    // Stereo for both formats; mono only for VST3, which the layout test shows accepts it.
    std::vector<int> channelCounts { 2 };
    if (GetParam() == Format::vst3)
        channelCounts.push_back (1);

    for (const auto numChannels : channelCounts)
    {
        SCOPED_TRACE (numChannels);
        const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
        ASSERT_TRUE (plugin->setBusesLayout (makeLayout (set, set)));
        const auto [peak, rms] = runSine (numChannels);
        ASSERT_GE (peak, 0.0f) << "non-finite output";
        EXPECT_GT (rms, 0.01f) << "the sine did not come through";
        EXPECT_LT (peak, 2.0f);
    }
}

TEST_P (HostedPlugin, StateSavedThroughTheHostRestoresIntoANewInstance)
{
    // Move a few parameters away from their defaults first, as a session would.
    for (const auto* name : { "Input", "Input HPF", "Limiter Mode" })
    {
        auto* p = paramByName (name);
        ASSERT_NE (p, nullptr) << name;
        // 0.7 is normalised, so it lands at 70% of each range, or on the choice that the value
        // maps to.
        p->setValueNotifyingHost (0.7f);
    }

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    juce::String error;
    auto second = veltrane::host::loadBuiltPlugin (GetParam(), sampleRate, blockSize, error);
    ASSERT_NE (second, nullptr) << error;
    second->setStateInformation (saved.getData(), (int) saved.getSize());

    // Whatever the plug-in saves comes back unchanged from an instance that loaded it.
    juce::MemoryBlock resaved;
    second->getStateInformation (resaved);
    // Bytes must match exactly: a value that changes when it is loaded or rounded would fail here.
    EXPECT_EQ (resaved, saved);

    // Restoring into the instance it came from keeps it working too.
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    const auto [peak, rms] = runSine (2);
    EXPECT_GE (peak, 0.0f);
    // The second instance goes before the fixture's own instance is torn down.
    second.reset();
}

TEST_P (HostedPlugin, IgnoresStateThatIsNotItsOwn)
{
    juce::MemoryBlock before;
    plugin->getStateInformation (before);

    const char garbage[] = "\x00\x01not a state at all\xff\xfe";
    // sizeof counts the literal's terminating zero byte as well.
    plugin->setStateInformation (garbage, (int) sizeof (garbage));
    // An empty call with a null pointer must be ignored just as foreign bytes are.
    plugin->setStateInformation (nullptr, 0);

    juce::MemoryBlock after;
    plugin->getStateInformation (after);
    // Nothing the plug-in saves may change after either call.
    EXPECT_EQ (after, before);
}

// An export as a host makes one: offline (the VST3 hears it as the offline process mode, the
// LV2 through its free-wheeling port), as fast as the machine goes, with automation set before
// each block. Two exports of the same project, each by a new instance, are alike bit for bit,
// however the plug-in's background work was scheduled meanwhile.
TEST_P (HostedPlugin, TwoExportsOfAnAutomatedProjectAreAlike)
{
    // 2 s at 48 kHz is 96000 samples; 187 whole blocks cover 95744 of them, and the loop never
    // writes the last 256.
    constexpr int seconds = 2;
    auto exportProject = [this] (juce::AudioPluginInstance& instance)
    {
        auto set = [&] (const char* name, float normalised)
        {
            auto* p = paramByNameIn (instance, name);
            ASSERT_NE (p, nullptr) << name;
            // The value is set only when it changes, so a parameter held steady gets no update
            // with each block.
            if (p->getValue() != normalised)
                p->setValue (normalised);
        };
        // FET and VELT stay on; TUBE, WARMTH and PUNCH jump, PUNCH also ramps, and the mode
        // goes to CLEAN and back. TAPE stays at 0: its drift is random by design.
        auto automate = [&] (double t)
        {
            set ("FET", 0.4f);
            set ("VELT", 0.5f);
            set ("TUBE", t >= 0.3 ? (t < 1.2 ? 1.0f : 0.3f) : 0.0f);
            set ("WARMTH", t >= 0.5 && t < 1.6 ? 1.0f : 0.0f);
            set ("PUNCH", t < 0.7 ? 0.0f : (float) juce::jmin (1.0, (t - 0.7) / 0.6));
            set ("Veltrane Mode", t >= 1.0 && t < 1.4 ? 1.0f : 0.0f);
        };

        automate (0.0);
        // Offline mode is set before prepareToPlay, so the plug-in is already non-realtime when it
        // prepares.
        instance.setNonRealtime (true);
        instance.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        instance.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> out (2, seconds * (int) sampleRate);
        // Each export makes its own generator with the same seed, so both feed the plug-in the
        // same noise.
        juce::Random rng (3);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start + blockSize <= out.getNumSamples(); start += blockSize)
        {
            automate (start / sampleRate);
            for (int i = 0; i < blockSize; ++i)
            {
                const double t = (start + i) / sampleRate;
                // A noise burst restarts every 0.25 s and decays with a 30 ms time constant: 30 ms
                // after each start it is down to about 0.4 / e, roughly 0.15.
                const float burst = 0.4f * (float) std::exp (-std::fmod (t, 0.25) / 0.03) * (2.0f * rng.nextFloat() - 1.0f);
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, i, burst + 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * (55.0 + 165.0 * c) * t));
            }
            instance.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, start, block, c, 0, blockSize);
        }
        instance.releaseResources();
        return out;
    };

    // The first export uses the fixture's instance and the second a new one, so leftover state in
    // either would show up as a difference.
    const auto first = exportProject (*plugin);
    juce::String error;
    auto second = veltrane::host::loadBuiltPlugin (GetParam(), sampleRate, blockSize, error);
    ASSERT_NE (second, nullptr) << error;
    const auto again = exportProject (*second);
    second.reset();

    int differing = 0;
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < first.getNumSamples(); ++i)
        {
            const float d = std::abs (first.getSample (c, i) - again.getSample (c, i));
            differing += d != 0.0f ? 1 : 0;
            largest = std::max (largest, d);
        }
    // The message gives the largest sample difference in dBFS to show how far apart the exports
    // are.
    EXPECT_EQ (differing, 0) << "the exports differ by up to " << juce::Decibels::gainToDecibels (largest) << " dBFS";
    // Checked on channel 0 only: silent output would make the two exports equal and pass
    // trivially.
    EXPECT_GT (first.getMagnitude (0, first.getNumSamples()), 0.05f) << "nothing came through";
}

// VST3 only, since the case relies on the plug-in's own texts and the index order.
TEST (HostedVst3Plugin, TypedLowestAndHighestFrequenciesHold)
{
    juce::String error;
    auto plugin = veltrane::host::loadBuiltPlugin (Format::vst3, sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;

    const auto params = plugin->getParameters();
    struct Case { int index; const char* typed; };
    // Indices 5 to 8 are Input HPF, Input LPF, Output HPF and Output LPF, by the order in
    // expectedParams.
    for (const auto& c : { Case { 5, "10" }, Case { 6, "20000" }, Case { 7, "10" }, Case { 8, "20000" } })
    {
        auto* p = params[c.index];
        SCOPED_TRACE (p->getName (100));
        p->setValueNotifyingHost (p->getValueForText (c.typed));
        EXPECT_EQ (p->getCurrentValueAsText(), juce::String (c.typed));
        // Typed with spaces around it and in mixed case, the word must still select the filter's
        // off position.
        p->setValueNotifyingHost (p->getValueForText (" oFf "));
        EXPECT_EQ (p->getCurrentValueAsText(), "OFF");
    }
}

// Runs every HostedPlugin case once for VST3 and once for LV2, labelled by formatLabel.
INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values (Format::vst3, Format::lv2), formatLabel);
