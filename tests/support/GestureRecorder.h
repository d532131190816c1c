#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace veltrane::test
{
// Listens to a processor as a host does and records the change gestures per parameter index,
// and every value change that reached the host.
class GestureRecorder : public juce::AudioProcessorListener
{
public:
    explicit GestureRecorder (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~GestureRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes[index].push_back (value);
        if (open[index] <= 0)
            ++changesOutsideGestures[index];
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++begins[index];
        ++open[index];
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++ends[index];
        --open[index];
    }

    std::map<int, int> begins, ends, open, changesOutsideGestures;
    std::map<int, std::vector<float>> changes;

private:
    juce::AudioProcessor& processor;
};
} // namespace veltrane::test
