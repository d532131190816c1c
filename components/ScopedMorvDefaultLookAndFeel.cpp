#include "components/ScopedMorvDefaultLookAndFeel.h"

#include <memory>

namespace
{
struct DefaultLookAndFeelState
{
    int holders = 0;
    std::unique_ptr<MorvGlobalLNF> lookAndFeel;
    juce::WeakReference<juce::LookAndFeel> previous;
};

DefaultLookAndFeelState& defaultState()
{
    static DefaultLookAndFeelState state;
    return state;
}
} // namespace

// The message thread, or a thread that holds the message manager's lock: on Linux, JUCE's VST3
// wrapper builds and deletes the editor on the host's thread under that lock before the host's run
// loop has become the message thread.
ScopedMorvDefaultLookAndFeel::ScopedMorvDefaultLookAndFeel()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto& state = defaultState();

    if (state.holders++ > 0)
        return;

    state.previous = &juce::LookAndFeel::getDefaultLookAndFeel();
    state.lookAndFeel = std::make_unique<MorvGlobalLNF>();
    juce::LookAndFeel::setDefaultLookAndFeel (state.lookAndFeel.get());

    // Typefaces already resolved through the old default (JUCE's default face included) are
    // cached by name; drop them so the next lookups come through the new mapping.
    juce::Typeface::clearTypefaceCache();
}

ScopedMorvDefaultLookAndFeel::~ScopedMorvDefaultLookAndFeel()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto& state = defaultState();
    jassert (state.holders > 0);

    if (--state.holders > 0)
        return;

    // Put the old default back only if ours is still the default: code that replaced it since
    // keeps its own choice. A previous default deleted meanwhile gives JUCE's own.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == state.lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (state.previous.get());

    state.previous = nullptr;
    state.lookAndFeel.reset();
    juce::Typeface::clearTypefaceCache();
}

MorvGlobalLNF* ScopedMorvDefaultLookAndFeel::getInstalled() noexcept
{
    return defaultState().lookAndFeel.get();
}

int ScopedMorvDefaultLookAndFeel::getNumHolders() noexcept
{
    return defaultState().holders;
}
