/*
 * Reads HOME, paints a component into an image, compares two images pixel by pixel and sets a
 * processor parameter by ID from a real value, for use by the test suites.
 */
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace veltrane::test
{
juce::File currentHome()
{
    const char* home = std::getenv ("HOME");
    // An unset HOME is read as an empty string instead of being dereferenced.
    return juce::File (juce::String (juce::CharPointer_UTF8 (home != nullptr ? home : "")));
}

juce::Image renderComponent (juce::Component& component)
{
    // jmax keeps each side at least 1 pixel, so a 0x0 component still gets a 1x1 transparent
    // image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Different sizes fail at once, so the pixel loop never reads outside b.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

void setParameterValue (juce::AudioProcessor& processor, const juce::String& id, float realValue)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
            {
                // The host sees the normalised value: on a linear 0 to 10 range, realValue 5 is
                // sent as 0.5.
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (realValue));
                return;
            }
    // Reached only when no ranged parameter has this ID; the test is marked failed but keeps
    // running.
    ADD_FAILURE() << "no parameter " << id;
}
} // namespace veltrane::test
