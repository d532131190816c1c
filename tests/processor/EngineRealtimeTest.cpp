/*
 * Checks the processor's real-time rules with ScopedAllocationCount, which tallies heap
 * allocations and frees made on the calling thread while it is in scope. A first test proves the
 * counter sees a known allocation. The next ones check that processing after warm-up neither
 * allocates nor frees while parameters move and bundles are installed, and that a prepared
 * instance holds less than 1 MiB. The last shows that biquads take a new coefficient set
 * mid-stream without allocating or clearing state. The steady-state test sleeps between counted
 * rounds, so the coefficient builder can publish bundles that later blocks install.
 */
#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "processor/dsp/Biquad.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using veltrane::test::prepareProcessor;
using veltrane::test::ScopedAllocationCount;
using veltrane::test::setParameterValue;

TEST (EngineRealtime, CounterSeesAllocationsOnThisThreadOnly)
{
    // The counting hook itself: a check that cannot see an allocation proves nothing.
    ScopedAllocationCount count;
    auto* p = new int (3);
    delete p;
    // HeapBlock allocates through malloc rather than operator new, so it is only expected to be
    // counted when the malloc hook is present.
    if (ScopedAllocationCount::countsMalloc())
    {
        juce::HeapBlock<float> block (100);
    }
    const auto t = count.tally();
    EXPECT_GE (t.allocations, 1u);
    EXPECT_GE (t.frees, 1u);
}

TEST (EngineRealtime, SteadyStateProcessingNeitherAllocatesNorFrees)
{
    MorvVeltraneAudioProcessor p;
    constexpr double fs = 48000.0;
    constexpr int blockSize = 512;
    prepareProcessor (p, fs, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    auto run = [&] (int blocks, int length)
    {
        for (int i = 0; i < blocks; ++i, position += length)
        {
            // A view into block's storage with the requested length, so odd and zero lengths need
            // no new buffer inside the counted region.
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, 0, length);
            veltrane::test::fillTestSignal (view, fs, position);
            p.processBlock (view, midi);
        }
    };

    // Warm-up: every path once, including parameter moves and a few installed bundles.
    setParameterValue (p, ParamIDs::fetMix, 50.0f);
    setParameterValue (p, ParamIDs::tubeMix, 50.0f);
    setParameterValue (p, ParamIDs::sslMix, 50.0f);
    setParameterValue (p, ParamIDs::ureiMix, 50.0f);
    setParameterValue (p, ParamIDs::neveMix, 50.0f);
    setParameterValue (p, ParamIDs::clipMode, 1.0f);
    // Anything allocated on first use of a path happens here, before any counting starts.
    run (40, blockSize);
    ASSERT_TRUE (veltrane::test::settleCoefficients (p));

    // Steady state: moving parameters (ramps, requests, new bundles to install), odd block
    // lengths, an empty block and an oversized block.
    const int installedBefore = p.getEngine().getInstalledBundleCount();
    // 3 × 512 + 5 = 1541 samples, allocated before counting, and walked in sub-blocks inside one
    // processBlock call.
    juce::AudioBuffer<float> big (2, 3 * blockSize + 5);
    veltrane::test::AllocationTally tally;
    for (int round = 0; round < 6; ++round)
    {
        setParameterValue (p, ParamIDs::tapeMix, (float) (round * 15));
        setParameterValue (p, ParamIDs::globalMix, (float) (100 - round * 10));
        setParameterValue (p, ParamIDs::toneTilt, (float) (round - 3));
        setParameterValue (p, ParamIDs::lowCutFreq, (float) (50 + round * 40));
        // round % 3 cycles the mode through 0, 1 and 2.
        setParameterValue (p, ParamIDs::cleanMode, (float) (round % 3));
        setParameterValue (p, ParamIDs::bypassOn, round == 4 ? 1.0f : 0.0f);
        veltrane::test::fillTestSignal (big, fs, position);

        {
            // The count covers only the audio calls; parameter changes, signal filling and the
            // sleep fall outside it.
            ScopedAllocationCount count;
            run (20, blockSize);
            run (3, 77);
            run (1, 0);
            p.processBlock (big, midi);
            const auto t = count.tally();
            tally.allocations += t.allocations;
            tally.frees += t.frees;
        }
        // Give the builder time so that bundles arrive while processing goes on.
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // Without a new install, the zero-allocation result would not cover the bundle-install path.
    EXPECT_GT (p.getEngine().getInstalledBundleCount(), installedBefore) << "no bundle was installed";
    EXPECT_EQ (tally.allocations, 0u);
    EXPECT_EQ (tally.frees, 0u);
}

TEST (EngineRealtime, AnInstanceWithoutEditorUsesLessThanOneMegabyte)
{
    // liveBytes needs malloc-level counting, so without it the size figure would be incomplete.
    if (! ScopedAllocationCount::countsMalloc())
        GTEST_SKIP() << "needs the malloc counter (not available under a sanitizer)";

    std::unique_ptr<MorvVeltraneAudioProcessor> p;
    veltrane::test::AllocationTally t;
    {
        ScopedAllocationCount count;
        p = std::make_unique<MorvVeltraneAudioProcessor>();
        prepareProcessor (*p, 48000.0, 512);
        t = count.tally();
    }
    std::printf ("instance + prepare (48 kHz, 512): %zu bytes held, %zu allocated in %zu allocations\n",
                 (size_t) t.liveBytes, t.bytes, t.allocations);
    EXPECT_GT (t.liveBytes, 0);
    EXPECT_LT (t.liveBytes, 1024 * 1024);
    p.reset();
}

TEST (EngineRealtime, PreparedFiltersTakeNewSetsWithoutAllocatingOrClearing)
{
    // Prepared filters start on a second-order pass-through; a designed set arriving mid-stream
    // is taken without allocating and without clearing the filter's state.
    const juce::dsp::ProcessSpec processSpec { 48000.0, 64, 2 };
    std::vector<Biquad> filters;
    prepareBiquads (filters, processSpec);
    ASSERT_EQ (filters.size(), 2u);

    auto lowPass = IirCoefficients::makeLowPass (48000.0, 500.0f, 0.707f);
    auto shelf = IirCoefficients::makeHighShelf (48000.0, 4000.0f, 0.707f, 2.0f);
    assignCoefficients (filters, lowPass);

    // An impulse followed by ten zeros, leaving state in the filter.
    float samples[11] = { 1.0f };
    float tail[1] = { 0.0f };
    {
        ScopedAllocationCount count;
        biquadInPlace (filters[0], samples, 11);
        assignCoefficients (filters, shelf); // a new set mid-stream
        // The tail input is zero, so any non-zero output can only come from state left by the
        // impulse.
        biquadInPlace (filters[0], tail, 1);
        const auto t = count.tally();
        EXPECT_EQ (t.allocations, 0u);
        EXPECT_EQ (t.frees, 0u);
    }
    EXPECT_NE (tail[0], 0.0f) << "the state was cleared by the set change";
    // assignCoefficients is expected to update every filter in the vector, including the one that
    // never ran.
    EXPECT_EQ (filters[1].coefficients, shelf);
}
