#include "processor/dsp/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using JuceRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

// Our ramp against JUCE's over a random script of new targets (some equal to the current one),
// skips, resets and reads: every value and every state read must match bit for bit.
TEST (LinearRamp, FollowsJucesSmoothedValueBitForBit)
{
    for (const int steps : { 0, 1, 7, 480, 1103 })
    {
        juce::Random random (steps + 17);
        LinearRamp ours;
        JuceRamp theirs;
        ours.reset (steps);
        theirs.reset (steps);

        for (int event = 0; event < 400; ++event)
        {
            const int what = random.nextInt (10);
            if (what < 4)
            {
                const float v = what == 0 ? ours.getTargetValue() : random.nextFloat() * 2000.0f - 1000.0f;
                ours.setTargetValue (v);
                theirs.setTargetValue (v);
            }
            else if (what == 4)
            {
                const int n = random.nextInt (steps + 3);
                ASSERT_TRUE (sameBits (ours.skip (n), theirs.skip (n))) << steps << " " << event;
            }
            else if (what == 5)
            {
                const float v = random.nextFloat();
                ours.setCurrentAndTargetValue (v);
                theirs.setCurrentAndTargetValue (v);
            }
            else if (what == 6 && random.nextInt (8) == 0)
            {
                ours.reset (48000.0, (double) steps / 48000.0);
                theirs.reset (48000.0, (double) steps / 48000.0);
            }
            else
            {
                for (int i = random.nextInt (300); --i >= 0;)
                    ASSERT_TRUE (sameBits (ours.getNextValue(), theirs.getNextValue())) << steps << " " << event;
            }
            ASSERT_EQ (ours.isSmoothing(), theirs.isSmoothing());
            ASSERT_TRUE (sameBits (ours.getCurrentValue(), theirs.getCurrentValue()));
            ASSERT_TRUE (sameBits (ours.getTargetValue(), theirs.getTargetValue()));
        }
    }
}

// Four ramps advanced together give what each one's getNextValue gives, whether a ramp ends
// inside the run, has ended before it or starts on the last step, and when all four keep moving
// through the run (one addition per step) until the later runs bring some to their targets;
// uneven run lengths cover the tail after the groups of four.
TEST (LinearRamp, StepFourMatchesSingleSteps)
{
    const int stepCountSets[2][4] = { { 10, 1000, 0, 1 }, { 600, 1100, 5000, 513 } };
    for (const auto& stepCounts : stepCountSets)
        for (const int length : { 0, 1, 3, 4, 5, 64, 67, 512 })
        {
            LinearRamp together[4], alone[4];
            const float targets[4] = { 1.5f, -3.25f, 7.0f, 0.1f };
            for (int k = 0; k < 4; ++k)
                for (auto* r : { &together[k], &alone[k] })
                {
                    r->reset (stepCounts[k]);
                    r->setCurrentAndTargetValue (0.3f * (float) k);
                    r->setTargetValue (targets[k]);
                }

            for (int run = 0; run < 3; ++run)
            {
                std::vector<float> out[4];
                float* outs[4];
                LinearRamp* ramps[4];
                for (int k = 0; k < 4; ++k)
                {
                    out[k].assign ((size_t) length, 0.0f);
                    outs[k] = out[k].data();
                    ramps[k] = &together[k];
                }
                LinearRamp::stepFour (ramps, outs, length);

                for (int k = 0; k < 4; ++k)
                {
                    for (int i = 0; i < length; ++i)
                        ASSERT_TRUE (sameBits (out[k][(size_t) i], alone[k].getNextValue())) << length << " " << k << " " << i;
                    EXPECT_EQ (together[k].isSmoothing(), alone[k].isSmoothing()) << length << " " << k;
                    EXPECT_TRUE (sameBits (together[k].getCurrentValue(), alone[k].getCurrentValue())) << length << " " << k;
                    // The state carries on: the next value matches as well.
                    auto copyTogether = together[k];
                    auto copyAlone = alone[k];
                    EXPECT_TRUE (sameBits (copyTogether.getNextValue(), copyAlone.getNextValue())) << length << " " << k;
                }
            }
        }
}
