/*
 * Tests when the processor's engine hands coefficient-design requests to its coefficient builder.
 * A prepare records and installs its own design without posting anything, while running audio
 * posts requests only for the tape, tube, ssl and neve mixes, and for clean mode when warmth is
 * non-zero. The helpers read the builder's posted-request counter before and after a stretch of
 * blocks, so each count covers one window only. The last test pins coefficientChanged, the
 * tolerance check that decides whether a value has moved enough to post again.
 */
#include "EngineTestSupport.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using veltrane::test::prepareProcessor;
using veltrane::test::setParameterValue;

namespace
{
// The rate matters for the ramp arithmetic below: a 0.09 s ramp at 48 kHz in 256-sample blocks
// spans about 16.9 blocks.
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

int postedRequests (MorvVeltraneAudioProcessor& p)
{
    return p.getEngine().getCoeffBuilder().getPostedRequestCount();
}

// Runs `seconds` of audio in blocks and returns how many requests were posted meanwhile.
int runAndCountRequests (MorvVeltraneAudioProcessor& p, double seconds)
{
    // Takes a difference rather than the raw counter, so requests posted by earlier calls or by
    // prepare are never counted here.
    const int before = postedRequests (p);
    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    // Works in whole blocks, so the audio run is rounded up: 0.2 s is 9600 samples, giving 38
    // blocks (the last starts at 9472) and 9728 samples processed.
    for (int done = 0; done < (int) (seconds * kRate); done += kBlock)
    {
        // The running sample offset is passed on, so successive blocks continue one signal rather
        // than restarting it.
        veltrane::test::fillTestSignal (block, kRate, done);
        p.processBlock (block, midi);
    }
    return postedRequests (p) - before;
}
} // namespace

TEST (CoeffRequest, PrepareDesignsTheRequestItselfAndPostsNothing)
{
    // Every prepare, even one with the same rate and settings, records the current request
    // under a new number and installs its design; the builder gets nothing to do.
    MorvVeltraneAudioProcessor p;
    setParameterValue (p, ParamIDs::tubeMix, 30.0f);
    const auto& builder = p.getEngine().getCoeffBuilder();
    // Both rounds use the same rate and settings, so round 2 checks that an unchanged prepare
    // still records a fresh request number: 1, then 2.
    for (int round = 1; round <= 2; ++round)
    {
        prepareProcessor (p, kRate, kBlock);
        EXPECT_EQ (postedRequests (p), 0);
        EXPECT_EQ (builder.getLastRequestNumber(), (std::uint64_t) round);

        const auto& last = builder.getLastPostedRequest();
        EXPECT_EQ (last.sampleRate, (float) kRate);
        EXPECT_FLOAT_EQ (last.tubeAmount, 0.3f);
        const auto* installed = p.getEngine().getInstalledBundle();
        ASSERT_NE (installed, nullptr);
        // The installed bundle carries the number and the request it was designed from, which ties
        // it to the builder's record.
        EXPECT_EQ (installed->requestNumber, builder.getLastRequestNumber());
        EXPECT_FLOAT_EQ (installed->designedFrom.tubeAmount, 0.3f);
        EXPECT_EQ (installed->sampleRate, kRate);

        // With nothing changed after prepare, steady playback must not post.
        EXPECT_EQ (runAndCountRequests (p, 0.2), 0);
    }
}

TEST (CoeffRequest, OnlyStyleAmountsAndModeWithWarmthPostRequests)
{
    // For each case, `posts` says whether moving that parameter alone should reach the builder.
    struct Case { const char* id; float value; bool posts; };
    const Case cases[] = {
        { ParamIDs::lowCutFreq, 300.0f, false },  { ParamIDs::highCutFreq, 3000.0f, false },
        { ParamIDs::outputHpf, 80.0f, false },    { ParamIDs::outputLpf, 12000.0f, false },
        { ParamIDs::toneTilt, -6.0f, false },     { ParamIDs::depthGain, 5.0f, false },
        { ParamIDs::inputGain, 9.0f, false },     { ParamIDs::outputGain, -9.0f, false },
        { ParamIDs::globalMix, 40.0f, false },    { ParamIDs::bypassOn, 1.0f, false },
        { ParamIDs::clarityOn, 1.0f, false },     { ParamIDs::fetMix, 80.0f, false },
        { ParamIDs::ureiMix, 80.0f, false },      { ParamIDs::autoGainOn, 1.0f, false },
        { ParamIDs::clipMode, 2.0f, false },      { ParamIDs::cleanMode, 2.0f, false }, // warmth is 0
        { ParamIDs::tapeMix, 50.0f, true },       { ParamIDs::tubeMix, 50.0f, true },
        { ParamIDs::sslMix, 50.0f, true },        { ParamIDs::neveMix, 50.0f, true },
    };
    for (const auto& c : cases)
    {
        MorvVeltraneAudioProcessor p;
        prepareProcessor (p, kRate, kBlock);
        // A short run before the change keeps the counted window limited to the effect of this
        // parameter.
        runAndCountRequests (p, 0.05);
        setParameterValue (p, c.id, c.value);
        const int posted = runAndCountRequests (p, 0.3);
        // At least two requests are expected because the ramp moves across several blocks, and a
        // request follows each step that is large enough.
        if (c.posts)
            EXPECT_GE (posted, 2) << c.id << ": posts while its block-rate ramp moves";
        else
            EXPECT_EQ (posted, 0) << c.id;

        // Once the ramps have settled nothing more is posted.
        EXPECT_EQ (runAndCountRequests (p, 0.2), 0) << c.id;
    }
}

TEST (CoeffRequest, ModeChangePostsOnlyWithWarmthAndCleanSendsSeventyPercent)
{
    MorvVeltraneAudioProcessor p;
    setParameterValue (p, ParamIDs::neveMix, 60.0f);
    prepareProcessor (p, kRate, kBlock);
    const auto& last = p.getEngine().getCoeffBuilder().getLastPostedRequest();
    // Neve mix 60 % gives a warmth amount of 0.6 here, and that value is designed during prepare.
    EXPECT_NEAR (last.warmthAmount, 0.6f, 1.0e-6f);

    setParameterValue (p, ParamIDs::cleanMode, 2.0f);
    EXPECT_GT (runAndCountRequests (p, 0.3), 0);
    // `last` is a reference, so it shows the newest request: clean mode scales warmth to 0.7 × 0.6
    // = 0.42. The 0.0011 tolerance allows for the 0.001 step below which no new request is posted.
    EXPECT_NEAR (last.warmthAmount, 0.7f * 0.6f, 0.0011f);

    // Back to VELT: the full warmth again.
    setParameterValue (p, ParamIDs::cleanMode, 0.0f);
    EXPECT_GT (runAndCountRequests (p, 0.3), 0);
    EXPECT_NEAR (last.warmthAmount, 0.6f, 0.0011f);
}

TEST (CoeffRequest, TapeAmountSendsDriveAndAmountOfTheBlockRamps)
{
    MorvVeltraneAudioProcessor p;
    prepareProcessor (p, kRate, kBlock);
    setParameterValue (p, ParamIDs::tapeMix, 50.0f);

    // The block-rate ramps take 0.09 s; requests follow them in steps above 0.001.
    const int posted = runAndCountRequests (p, 0.3);
    // A lower bound of more than five shows that requests track the ramp in steps rather than
    // jumping once to the end.
    EXPECT_GT (posted, 5);
    // At most one request per block during the ramp: 0.09 × 48000 / 256 = 16.875, truncated to 16,
    // plus 2 for the partial blocks at each end.
    EXPECT_LE (posted, (int) (0.09 * kRate / kBlock) + 2);

    const auto& last = p.getEngine().getCoeffBuilder().getLastPostedRequest();
    EXPECT_NEAR (last.tapeAmount, 0.5f, 1.0e-6f);
    // The request carries both the amount and the drive derived from it; per the DspHelpers cases,
    // 0.5 maps to a drive of 0.4.
    EXPECT_NEAR (last.tapeDrive, tapeDriveFromAmount (0.5f), 1.0e-6f);
}

TEST (CoeffRequest, ChangeTestTreatsNaNAsUnknown)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float last, now, tolerance; bool changed; };
    const Case cases[] = {
        { nan, nan, 0.001f, false }, { nan, 0.0f, 0.001f, true }, { 0.0f, nan, 0.001f, true },
        { 0.5f, 0.5009f, 0.001f, false }, { 0.5f, 0.5011f, 0.001f, true }, { 0.5f, 0.4989f, 0.001f, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (coefficientChanged (c.last, c.now, c.tolerance), c.changed) << c.last << " -> " << c.now;
}
