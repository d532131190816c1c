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

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    // ctest starts one process per test case: leave no temporary homes behind.
    juce::File (home).deleteRecursively();
    return result;
}
