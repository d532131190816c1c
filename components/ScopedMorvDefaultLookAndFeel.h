#pragma once

#include "components/MorvGlobalLNF.h"

// JUCE 7 resolves a font that carries no typeface of its own through the *default*
// look-and-feel, whatever look-and-feel the drawing component uses. So that every text in the
// editor (JUCE's own pop-up menus, text editors and labels included) comes out in the embedded
// typefaces, each open editor holds one of these.
//
// The first holder in the process installs a shared MorvGlobalLNF as JUCE's default; the last one
// to go puts back the default that was there before and deletes it, so no default is left
// pointing at a dead object however many instances and editors come and go. Nesting in any order
// is fine. The default is per copy of JUCE, so this reaches only this plug-in's own windows.
// Message thread only, or a thread that holds JUCE's message lock.
class ScopedMorvDefaultLookAndFeel
{
public:
    ScopedMorvDefaultLookAndFeel();
    ~ScopedMorvDefaultLookAndFeel();

    // The installed look-and-feel while at least one holder exists, else nullptr.
    static MorvGlobalLNF* getInstalled() noexcept;

    // Number of live holders.
    static int getNumHolders() noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedMorvDefaultLookAndFeel)
};
