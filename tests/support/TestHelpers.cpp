#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace veltrane::test
{
juce::String makeFreshHome()
{
    const char* tmp = std::getenv ("TMPDIR");
    juce::String pattern = juce::String (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/veltrane-home-XXXXXX";
    juce::HeapBlock<char> buffer (pattern.getNumBytesAsUTF8() + 1, true);
    pattern.copyToUTF8 (buffer.get(), pattern.getNumBytesAsUTF8() + 1);
    if (::mkdtemp (buffer.get()) == nullptr)
        return {};
    ::setenv ("HOME", buffer.get(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    return juce::String (juce::CharPointer_UTF8 (buffer.get()));
}

juce::File currentHome()
{
    const char* home = std::getenv ("HOME");
    return juce::File (juce::String (juce::CharPointer_UTF8 (home != nullptr ? home : "")));
}

juce::Image renderComponent (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

void setParameterValue (juce::AudioProcessor& processor, const juce::String& id, float realValue)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
            {
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (realValue));
                return;
            }
    ADD_FAILURE() << "no parameter " << id;
}
} // namespace veltrane::test
