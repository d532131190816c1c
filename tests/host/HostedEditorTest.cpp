// The plug-in's own window as a host shows it: the built VST3 and LV2 bundles are loaded through
// JUCE's plug-in hosting, their editors are opened in a real window on the (virtual) display and
// automated from the host side while audio runs, then closed again.

#include "PluginLoading.h"

#include "support/MessagePump.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using veltrane::host::Format;
using veltrane::test::pumpMessagesFor;
using veltrane::test::pumpMessagesUntil;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// The host's parameter of the plug-in's parameter with this ID (VST3 keeps the IDs' order and
// names; JUCE's LV2 host names its parameters by URI).
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, Format format, const char* id, const char* name)
{
    for (auto* p : plugin.getParameters())
    {
        if (format == Format::vst3 && p->getName (100) == name)
            return p;
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (format == Format::lv2 && hosted->getParameterID() == "des:" + veltrane::host::lv2Uri() + ":" + id)
                return p;
    }
    return nullptr;
}

// Runs the plug-in's audio on a thread of its own, as a host's audio thread does.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& pluginToRun) : plugin (pluginToRun)
    {
        thread = std::thread ([this]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            double phase = 0.0;
            while (! stop.load())
            {
                for (int i = 0; i < blockSize; ++i, phase += 0.06)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, 0.3f * (float) std::sin (phase));
                plugin.processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        if (! std::isfinite (buffer.getSample (c, i)))
                            nonFinite = true;
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };

private:
    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false };
    std::thread thread;
};

class HostedEditor : public ::testing::TestWithParam<Format>
{
};

std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return veltrane::host::formatName (info.param);
}
} // namespace

TEST_P (HostedEditor, OpensAtItsSizeFollowsAutomationAndClosesCleanly)
{
    juce::String error;
    auto plugin = veltrane::host::loadBuiltPlugin (GetParam(), sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (plugin->hasEditor());
    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);

    {
        veltrane::test::TestWindow window (900, 700);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_FALSE (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()) != nullptr)
            << "the plug-in's own window, not the generic editor";
        window.addAndMakeVisible (*editor);

        // The plug-in tells the host its size once its view is attached to the window.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->getWidth() == 752 && editor->getHeight() == 608; }, 5000))
            << editor->getWidth() << " x " << editor->getHeight();
        EXPECT_FALSE (editor->isResizable());

        struct Automated
        {
            const char* id;
            const char* name;
            juce::AudioProcessorParameter* parameter = nullptr;
        };
        Automated automated[] = {
            { "fetMix", "FET" },         { "tubeMix", "TUBE" },        { "outputGain", "Output" },
            { "bypassOn", "Bypass" },    { "cleanMode", "Veltrane Mode" }, { "clarityOn", "Tone Mode" },
            { "lowCutFreq", "Input HPF" }, { "globalMix", "Global Mix" },
        };
        for (auto& a : automated)
        {
            a.parameter = findParameter (*plugin, GetParam(), a.id, a.name);
            ASSERT_NE (a.parameter, nullptr) << a.id;
        }

        {
            AudioThread audio (*plugin);

            // Many message-loop turns, several parameters per turn, while the window shows them.
            juce::Random random (42);
            for (int turn = 0; turn < 150; ++turn)
            {
                for (auto& a : automated)
                    if (random.nextInt (3) == 0)
                        a.parameter->setValueNotifyingHost (random.nextFloat());
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            }

            // A last, known value for each, which the plug-in keeps.
            for (size_t i = 0; i < std::size (automated); ++i)
                automated[i].parameter->setValueNotifyingHost ((float) (i % 2));
            pumpMessagesFor (300);

            EXPECT_GT (audio.blocks.load(), 10);
            EXPECT_FALSE (audio.nonFinite.load());
        }

        for (size_t i = 0; i < std::size (automated); ++i)
            EXPECT_NEAR (automated[i].parameter->getValue(), (float) (i % 2), 1.0e-3f) << automated[i].id;
        EXPECT_EQ (editor->getWidth(), 752);
        EXPECT_EQ (editor->getHeight(), 608);

        // The host closes the window first, then the plug-in.
        veltrane::host::closeEditor (window, editor);
    }
    veltrane::host::unloadPlugin (plugin);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values (Format::vst3, Format::lv2), formatLabel);
