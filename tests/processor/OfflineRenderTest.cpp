// Renders made as a host makes them, compared sample by sample: started right after a prepare,
// or after the style filters' design had all the time it needed; in real time, or offline
// (AudioProcessor::setNonRealtime) as an export runs, as fast as the machine goes. TAPE's bias
// walk is seeded at random per instance, so renders with TAPE on fix its seed.

#include "EngineTestRig.h"

#include "processor/dsp/DspHelpers.h"

#include <chrono>
#include <sstream>
#include <thread>

using namespace veltrane::test;

namespace
{
constexpr double kRate = 48000.0;

// Where two renders first differ, and by how much at most (dBFS); empty when they are equal
// bit for bit.
std::string difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    int first = -1;
    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float d = std::abs (a.getSample (c, i) - b.getSample (c, i));
            if (a.getSample (c, i) != b.getSample (c, i) && (first < 0 || i < first))
                first = i;
            largest = std::max (largest, d);
        }
    if (first < 0)
        return {};
    std::ostringstream text;
    text << "first differs at " << 1000.0 * first / kRate << " ms, by up to " << toDb (largest) << " dBFS";
    return text.str();
}

// Waits until the builder has designed every request posted so far (each post here is the only
// one its block made, so each is designed by a build of its own). False after 3 s.
bool waitForBuilder (MorvVeltraneAudioProcessor& p)
{
    return waitForPublishedBundles (p, p.getEngine().getCoeffBuilder().getPostedRequestCount());
}

struct StyleSetting
{
    const char* name;
    float fet, tube, tape, punch, velt, warmth;
    int mode;
};
} // namespace

// From the first sample after a prepare the style filters are those a later sample has: a
// render started at once equals one started after the design had time to arrive, offline and
// in real time, after a first prepare and after a re-prepare for another rate and block size.
TEST (OfflineRender, StyleFiltersAreReadyFromTheFirstSampleAfterAPrepare)
{
    const StyleSetting settings[] = {
        { "every style", 60.0f, 70.0f, 60.0f, 70.0f, 60.0f, 80.0f, kModeVelt },
        { "TAPE", 0.0f, 0.0f, 80.0f, 0.0f, 0.0f, 0.0f, kModeVelt },
        { "TUBE", 0.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, kModeVelt },
        { "PUNCH", 0.0f, 0.0f, 0.0f, 100.0f, 0.0f, 0.0f, kModeVelt },
        { "WARMTH", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, kModeVelt },
        { "WARMTH in CLEAN", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, kModeClean },
    };
    const auto input = makeMusic ((int) (0.4 * kRate));

    for (const auto& s : settings)
        for (const bool offline : { true, false })
            for (const bool reprepared : { false, true })
            {
                // `waitFirst`: the reference, which lets the builder finish before it renders.
                auto render = [&] (bool waitFirst)
                {
                    EngineRig rig (reprepared ? 44100.0 : kRate, reprepared ? 512 : 128);
                    rig.set (ParamIDs::fetMix, s.fet);
                    rig.set (ParamIDs::tubeMix, s.tube);
                    rig.set (ParamIDs::tapeMix, s.tape);
                    rig.set (ParamIDs::sslMix, s.punch);
                    rig.set (ParamIDs::ureiMix, s.velt);
                    rig.set (ParamIDs::neveMix, s.warmth);
                    rig.set (ParamIDs::cleanMode, (float) s.mode);
                    rig.processor->setNonRealtime (offline);
                    if (reprepared)
                    {
                        // Played at 44.1 kHz first, then prepared for 48 kHz and 128 samples.
                        rig.prepare();
                        rig.processor->getEngine().tapeStage.tapeRandom.setSeed (5);
                        EXPECT_TRUE (waitForBuilder (*rig.processor));
                        rig.render (makeMusic ((int) (0.2 * 44100.0), 44100.0));
                        EXPECT_TRUE (waitForBuilder (*rig.processor));
                        rig.processor->setRateAndBufferSizeDetails (kRate, 128);
                        rig.sampleRate = kRate;
                        rig.blockSize = 128;
                    }
                    rig.prepare();
                    if (! reprepared)
                        rig.processor->getEngine().tapeStage.tapeRandom.setSeed (5);
                    if (waitFirst)
                    {
                        EXPECT_TRUE (waitForBuilder (*rig.processor));
                    }
                    return rig.render (input);
                };
                const auto atOnce = render (false);
                const auto afterWaiting = render (true);
                EXPECT_EQ (difference (atOnce, afterWaiting), "")
                    << s.name << (offline ? ", offline" : ", real time") << (reprepared ? ", re-prepared" : "");
            }
}

namespace
{
// Host automation as blocks see it: TUBE, WARMTH and PUNCH jump, PUNCH also ramps up and back,
// and the mode switches to CLEAN and back (the WARMTH filters follow the mode); TAPE stays at 0.
void automate (MorvVeltraneAudioProcessor& p, double seconds)
{
    const auto at = [seconds] (double from, double to) { return seconds >= from && seconds < to; };
    setParameterValue (p, ParamIDs::tubeMix, at (0.3, 1.5) ? 100.0f : (seconds >= 1.5 ? 30.0f : 0.0f));
    setParameterValue (p, ParamIDs::neveMix, at (0.6, 2.0) ? 100.0f : 0.0f);
    const float punch = at (0.9, 1.4) ? (float) (100.0 * (seconds - 0.9) / 0.5)
                      : at (1.4, 1.8) ? 100.0f - (float) (80.0 * (seconds - 1.4) / 0.4)
                      : seconds >= 1.8 ? 20.0f : 0.0f;
    setParameterValue (p, ParamIDs::sslMix, punch);
    setParameterValue (p, ParamIDs::cleanMode, at (1.2, 1.7) ? (float) kModeClean : (float) kModeVelt);
}

enum class Pace
{
    offline,             // setNonRealtime (true) throughout
    realTimeKeepingUp,   // real time, the builder given time to finish after every block
    switching            // offline and real time (keeping up) by turns, every 0.35 s
};

struct AutomatedRender
{
    juce::AudioBuffer<float> output;
    bool everyDesignWentInAtTheNextSubBlock = true;
    int designs = 0;
};

AutomatedRender renderAutomated (Pace pace, int hostBlock, const juce::AudioBuffer<float>& input)
{
    constexpr int prepared = 256;
    EngineRig rig (kRate, prepared);
    auto& p = *rig.processor;
    automate (p, 0.0);
    p.setNonRealtime (pace == Pace::offline);
    rig.prepare();

    const auto& engine = p.getEngine();
    const auto& builder = p.getEngine().getCoeffBuilder();
    AutomatedRender result;
    result.output = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += hostBlock)
    {
        const double seconds = start / kRate;
        const bool offline = pace == Pace::offline || (pace == Pace::switching && (int) (seconds / 0.35) % 2 == 0);
        p.setNonRealtime (offline);
        automate (p, seconds);

        const auto requestBefore = builder.getLastPostedRequest();
        const int publishedBefore = builder.getPublishedBundleCount();
        const int postedBefore = builder.getPostedRequestCount();
        const int length = juce::jmin (hostBlock, input.getNumSamples() - start);
        juce::AudioBuffer<float> view (result.output.getArrayOfWritePointers(), 2, start, length);
        p.processBlock (view, midi);

        // With one sub-block per host block, whatever the last block asked for is what this
        // one's filters hold.
        if (hostBlock <= prepared && ! sameRequest (engine.getInstalledBundle()->designedFrom, requestBefore))
            result.everyDesignWentInAtTheNextSubBlock = false;
        if (! sameRequest (builder.getLastPostedRequest(), requestBefore))
            ++result.designs;

        if (! offline && builder.getPostedRequestCount() != postedBefore)
        {
            // Real time on a machine that keeps up: the design is published before the next
            // block, and the next wake-up is not held back by the minimum interval.
            EXPECT_TRUE (waitForPublishedBundles (p, publishedBefore + 1)) << "the builder never designed it";
            std::this_thread::sleep_for (CoeffBuilder::minimumWakeInterval);
        }
    }
    return result;
}
} // namespace

// Offline, the style filters follow automation exactly as they do in real time when the
// builder keeps up: each design goes in at the start of the sub-block after the one that asked
// for it. So every export of a project is the same, and equals its real-time playback.
TEST (OfflineRender, StyleFiltersFollowAutomationAsInRealTime)
{
    const auto input = makeMusic ((int) (2.4 * kRate));

    const auto reference = renderAutomated (Pace::offline, 256, input);
    EXPECT_TRUE (reference.everyDesignWentInAtTheNextSubBlock);
    EXPECT_GT (reference.designs, 40) << "the automation moved the style filters";

    struct Case { const char* name; Pace pace; int hostBlock; };
    const Case cases[] = {
        { "a second export", Pace::offline, 256 },
        { "real-time playback that keeps up", Pace::realTimeKeepingUp, 256 },
        { "offline and real time by turns", Pace::switching, 256 },
    };
    for (const auto& c : cases)
    {
        const auto other = renderAutomated (c.pace, c.hostBlock, input);
        EXPECT_EQ (difference (other.output, reference.output), "") << c.name;
        EXPECT_TRUE (other.everyDesignWentInAtTheNextSubBlock) << c.name;
    }

    // Host blocks of four sub-blocks: each sub-block's design goes in at the next sub-block,
    // inside the host block, so two such exports are alike too.
    const auto oversized = renderAutomated (Pace::offline, 4 * 256, input);
    EXPECT_EQ (difference (renderAutomated (Pace::offline, 4 * 256, input).output, oversized.output), "");
}
