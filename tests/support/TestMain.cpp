#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include "support/TestHelpers.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    // Every test process gets its own empty HOME, so nothing touches the real user folders.
    testing::InitGoogleTest (&argc, argv);
    const auto home = veltrane::test::makeFreshHome();
    if (home.isEmpty())
        return 2;

    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
