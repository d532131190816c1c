#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// The plug-in writes into the user's folders (presets) and the LV2 host also scans ~/.lv2,
// so each process runs with its own empty HOME.
std::string useFreshHome()
{
    const char* tmp = std::getenv ("TMPDIR");
    std::string pattern = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/veltrane-host-XXXXXX";
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};
    ::setenv ("HOME", pattern.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    ::unsetenv ("LV2_PATH");
    return pattern;
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const auto home = useFreshHome();
    if (home.empty())
        return 2;

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    // ctest starts one process per test case: leave no temporary homes behind.
    juce::File (juce::String (juce::CharPointer_UTF8 (home.c_str()))).deleteRecursively();
    return result;
}
