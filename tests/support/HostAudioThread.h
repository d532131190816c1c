#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace veltrane::test
{
// A host's audio thread: from construction to destruction it plays a 1 kHz tone at -20 dBFS
// through the processor in real time, 64-sample stereo blocks at 48 kHz, each block due at its
// own time as an audio device asks for it. It counts the blocks it played, those whose output is
// exactly their input (what a bypassed plug-in gives) and those whose output is not. Each count
// only grows: a test takes counts() before and after what it checks.
class HostAudioThread
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 64;

    // The processor is prepared here, on the calling thread, before the audio starts.
    explicit HostAudioThread (juce::AudioProcessor& processorToPlay) : processor (processorToPlay)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~HostAudioThread()
    {
        stop.store (true);
        thread.join();
    }

    struct Counts
    {
        int blocks = 0, theInput = 0, notTheInput = 0;

        Counts operator- (const Counts& earlier) const noexcept
        {
            return { blocks - earlier.blocks, theInput - earlier.theInput, notTheInput - earlier.notTheInput };
        }
    };

    Counts counts() const noexcept { return { played.load(), sameCount.load(), alteredCount.load() }; }

    // Waits (on the calling thread, running nothing else) until `count` more blocks have played.
    bool waitForBlocks (int count, int timeoutMs = 10000) const
    {
        const auto target = played.load() + count;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (played.load() < target)
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize), input (2, blockSize);
        juce::MidiBuffer midi;
        const auto amplitude = juce::Decibels::decibelsToGain (-20.0f);
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double> (blockSize / sampleRate));
        auto due = std::chrono::steady_clock::now();
        double phase = 0.0;

        while (! stop.load())
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = amplitude * (float) std::sin (phase);
                phase = std::fmod (phase + juce::MathConstants<double>::twoPi * 1000.0 / sampleRate, juce::MathConstants<double>::twoPi);
                for (int ch = 0; ch < 2; ++ch)
                    input.setSample (ch, i, sample);
            }
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input, ch, 0, blockSize);

            processor.processBlock (buffer, midi);

            bool same = true;
            for (int ch = 0; ch < 2 && same; ++ch)
                for (int i = 0; i < blockSize && same; ++i)
                    same = buffer.getSample (ch, i) == input.getSample (ch, i);

            (same ? sameCount : alteredCount).fetch_add (1);
            played.fetch_add (1);

            due += period;
            std::this_thread::sleep_until (due);
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<int> played { 0 }, sameCount { 0 }, alteredCount { 0 };
    std::thread thread;
};
} // namespace veltrane::test
