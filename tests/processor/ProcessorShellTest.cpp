/*
 * Checks, with GoogleTest, the processor's fixed host-facing behaviour: which bus layouts it
 * accepts, the identity macros and query answers a host reads, the instance settings and their
 * clamping, and how change broadcasts are requested, dropped or delivered. Each test builds its
 * own processor, so no processor state passes from one test to the next. The message loop is
 * shared, so the broadcast tests pump it through veltrane::test::pumpMessagesUntil until no
 * broadcast is pending before each check that depends on delivery.
 */
#include "processor/PluginProcessor.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Builds a layout of one input and one output bus, the only shape the processor declares, so any
// pair of channel sets can be fed to isBusesLayoutSupported and setBusesLayout.
Layout makeLayout (juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    Layout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}
} // namespace

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    MorvVeltraneAudioProcessor p;
    // Each case pairs an input and an output set with the expected answer; `what` is streamed into
    // the failure message so a failing row names itself.
    struct Case { juce::AudioChannelSet in, out; bool ok; const char* what; };
    const Case cases[] = {
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true, "mono/mono" },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true, "stereo/stereo" },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false, "mono/stereo" },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false, "stereo/mono" },
        { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::disabled(), false, "disabled" },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(), false, "output disabled" },
        { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false, "three channels" },
        { juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), false, "four channels" },
        { juce::AudioChannelSet::discreteChannels (2), juce::AudioChannelSet::stereo(), false, "two discrete to stereo" },
    };
    // The expected answers need both sides mono or both stereo; two discrete channels against
    // stereo are refused too, so equal channel counts alone are not enough.
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (makeLayout (c.in, c.out)), c.ok) << c.what;
}

TEST (ProcessorShell, PresentsItsIdentityToTheHost)
{
    MorvVeltraneAudioProcessor p;
    // The build macros are pinned as literals here, so any change to the plug-in's identity fails
    // this test until the literals are updated as well.
    EXPECT_EQ (p.getName(), "Veltrane");
    EXPECT_STREQ (JucePlugin_Name, "Veltrane");
    EXPECT_STREQ (JucePlugin_Manufacturer, "morvDSP");
    EXPECT_STREQ (JucePlugin_VersionString, "1.3.0");
    EXPECT_EQ (JucePlugin_VersionCode, 0x010300);
    EXPECT_EQ (JucePlugin_ManufacturerCode, 0x4d445350); // 'MDSP'
    EXPECT_EQ (JucePlugin_PluginCode, 0x56454c32);       // 'VEL2'
    EXPECT_STREQ (JUCE_STRINGIFY (JucePlugin_AAXIdentifier), "com.morvDSP.Veltrane");
    EXPECT_STREQ (JucePlugin_LV2URI, "https://morvdsp.example/plugins/veltrane");
    EXPECT_STREQ (JucePlugin_Vst3Category, "Fx|Distortion");
    EXPECT_EQ (JucePlugin_AAXCategory, 0x42); // Dynamics and Harmonic
    EXPECT_EQ (JucePlugin_IsSynth, 0);
    EXPECT_EQ (JucePlugin_WantsMidiInput, 0);

    // No MIDI in or out, a zero tail and zero latency: the host routes no MIDI and has no delay to
    // compensate.
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Current settings"); // what choosing it gives: nothing changes
    // The processor names no parameter as its host bypass.
    EXPECT_EQ (p.getBypassParameter(), nullptr);

    // ASSERT rather than EXPECT, because the getBus calls below dereference bus 0 on each side.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());
}

TEST (ProcessorShell, SwitchesToMonoAndBackThroughTheLayoutCheck)
{
    MorvVeltraneAudioProcessor p;
    EXPECT_TRUE (p.setBusesLayout (makeLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    EXPECT_EQ (p.getTotalNumInputChannels(), 1);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);
    // A refused layout must leave the current one in place: the output stays at the one channel
    // set by the mono layout above.
    EXPECT_FALSE (p.setBusesLayout (makeLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);
    EXPECT_TRUE (p.setBusesLayout (makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
}

TEST (ProcessorShell, InstanceSettingsStartAtTheirDefaults)
{
    MorvVeltraneAudioProcessor p;
    EXPECT_FALSE (p.getV3Enabled());
    EXPECT_EQ (p.getV3Amount(), 1.0f);
    EXPECT_EQ (p.getFeatureRevision(), 0);
    EXPECT_TRUE (p.getUiShortcutsEnabled());
    p.setUiShortcutsEnabled (false);
    EXPECT_FALSE (p.getUiShortcutsEnabled());
}

TEST (ProcessorShell, SetV3EnabledBumpsTheFeatureRevisionOnlyOnAChange)
{
    MorvVeltraneAudioProcessor p;
    // `idle` holds once no change broadcast is queued; pumping until it holds clears anything
    // queued earlier, so each later pending check sees only what the step just taken requested.
    const auto idle = [&p] { return ! p.isChangeBroadcastPending(); };
    ASSERT_TRUE (veltrane::test::pumpMessagesUntil (idle));
    // Revisions are compared as offsets from this value, so the test does not depend on the
    // starting revision.
    const auto revision0 = p.getFeatureRevision();

    // Each step sets the flag, then expects the revision offset and whether a broadcast was
    // requested; steps that repeat the current value (the first, third and fifth) must change
    // neither.
    struct Step { bool on; int revisionAfter; bool requestsBroadcast; };
    const Step steps[] = {
        { false, 0, false }, // already off: nothing happens
        { true, 1, true },
        { true, 1, false },
        { false, 2, true },
        { false, 2, false },
    };
    for (const auto& s : steps)
    {
        p.setV3Enabled (s.on);
        EXPECT_EQ (p.getV3Enabled(), s.on);
        EXPECT_EQ (p.getFeatureRevision(), revision0 + s.revisionAfter);
        EXPECT_EQ (p.isChangeBroadcastPending(), s.requestsBroadcast);
        EXPECT_TRUE (veltrane::test::pumpMessagesUntil (idle));
    }
}

TEST (ProcessorShell, SetV3AmountKeepsTheAmountWithinZeroToFive)
{
    MorvVeltraneAudioProcessor p;
    // Out-of-range values clamp to the nearer end of 0 to 5, each infinity to its end, and NaN to
    // 0.
    struct Case { float in, stored; };
    const Case cases[] = {
        { -1.0f, 0.0f }, { 7.0f, 5.0f }, { 2.5f, 2.5f }, { 0.0f, 0.0f }, { 5.0f, 5.0f },
        { std::numeric_limits<float>::infinity(), 5.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };
    for (const auto& c : cases)
    {
        p.setV3Amount (c.in);
        EXPECT_EQ (p.getV3Amount(), c.stored) << c.in;
    }
}

TEST (ProcessorShell, BroadcastIsDroppedWithoutAListenerAndTheNextOneIsDelivered)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } listener;

    MorvVeltraneAudioProcessor p;
    auto pumpUntilIdle = [&] { return veltrane::test::pumpMessagesUntil ([&] { return ! p.isChangeBroadcastPending(); }); };

    // The bump queues a broadcast while no listener is attached; once the loop has handled it, a
    // listener added afterwards must not receive it.
    p.bumpPresetRevision();
    ASSERT_TRUE (pumpUntilIdle());
    p.addChangeListener (&listener);
    // A further 50 ms of dispatching gives a late delivery time to show up.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (listener.calls, 0) << "a dropped request must not be delivered later";

    p.bumpFeatureRevision();
    ASSERT_TRUE (veltrane::test::pumpMessagesUntil ([&] { return listener.calls == 1; }));

    p.removeChangeListener (&listener);
    // After removal a requested broadcast is still processed, since the pending flag clears, but
    // it reaches nobody, so the count stays at 1.
    p.requestChangeBroadcast();
    ASSERT_TRUE (pumpUntilIdle());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (listener.calls, 1);

    p.addChangeListener (&listener);
    // removeAllChangeListeners must also drop the listener added just before it.
    p.removeAllChangeListeners();
    p.requestChangeBroadcast();
    ASSERT_TRUE (pumpUntilIdle());
    EXPECT_EQ (p.getNumChangeListeners(), 0);
    EXPECT_EQ (listener.calls, 1);
}

TEST (ProcessorShell, DestroyingWithAPendingBroadcastDeliversNothing)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } listener;

    {
        MorvVeltraneAudioProcessor p;
        p.addChangeListener (&listener);
        p.bumpPresetRevision();
        ASSERT_TRUE (p.isChangeBroadcastPending());
        p.removeChangeListener (&listener);
        // Removing and re-adding leaves the listener registered while the broadcast is pending;
        // destroying the processor at the closing brace must cancel that delivery.
        p.addChangeListener (&listener);
    }
    // The processor is gone by now; dispatching for 50 ms would surface any delivery still queued
    // for it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (listener.calls, 0);
}
