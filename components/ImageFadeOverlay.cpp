/*
 * Paints an image scaled to fill the component at an opacity that setOpacity sets at once and
 * fadeTo animates. The 16 ms timer runs only while a fade is under way, and each tick computes the
 * opacity from the time elapsed since the fade began.
 */
#include "components/ImageFadeOverlay.h"

ImageFadeOverlay::ImageFadeOverlay()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

ImageFadeOverlay::~ImageFadeOverlay()
{
    stopTimer();
}

void ImageFadeOverlay::setImage (juce::Image newImage)
{
    // The old image goes out with the parameter when the function returns.
    std::swap (image, newImage);
    repaint();
}

void ImageFadeOverlay::setOpacity (float newOpacity)
{
    opacity = juce::jlimit (0.0f, 1.0f, newOpacity);
    stopTimer();
    repaint();
}

void ImageFadeOverlay::fadeTo (bool visible)
{
    const auto target = visible ? 1.0f : 0.0f;

    // While a fade runs, what matters is where it is heading, not where it is now: otherwise a
    // quick back-and-forth would be ignored and leave the wrong image showing.
    const auto heading = isTimerRunning() ? fadeToOpacity : opacity;
    if (juce::approximatelyEqual (heading, target))
        return;

    // The fade starts from the current opacity, so a reversed fade continues from where it was
    // instead of jumping.
    fadeFromOpacity = opacity;
    fadeToOpacity = target;
    fadeStartMs = juce::Time::getMillisecondCounter();
    fadeDurationMs = 150;
    startTimer (16);
}

void ImageFadeOverlay::paint (juce::Graphics& g)
{
    // A nearly transparent image is not drawn at all.
    if (image.isNull() || opacity <= 0.001f)
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (opacity);
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::fillDestination)
                               .getTransformToFit (image.getBounds().toFloat(), getLocalBounds().toFloat());
    g.drawImageTransformed (image, transform);
}

void ImageFadeOverlay::timerCallback()
{
    const auto elapsed = (float) (juce::Time::getMillisecondCounter() - fadeStartMs);
    // A duration of zero or less jumps straight to the end.
    const auto t = fadeDurationMs > 0 ? juce::jlimit (0.0f, 1.0f, elapsed / (float) fadeDurationMs) : 1.0f;
    // Smoothstep 3t² − 2t³ eases in and out: t = 0.25 gives 0.15625, and t = 0.5 gives 0.5.
    const auto s = (3.0f - 2.0f * t) * t * t;
    opacity = fadeFromOpacity + (fadeToOpacity - fadeFromOpacity) * s;
    // s reaches 1 only once t is clamped at 1.
    if (s >= 1.0f)
        stopTimer();
    repaint();
}
