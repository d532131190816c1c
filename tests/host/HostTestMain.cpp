#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
// The plug-in writes into the user's folders (presets) and the LV2 host also scans ~/.lv2,
// so each process runs with its own empty HOME.
bool useFreshHome()
{
    const char* tmp = std::getenv ("TMPDIR");
    std::string pattern = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/veltrane-host-XXXXXX";
    if (::mkdtemp (pattern.data()) == nullptr)
        return false;
    ::setenv ("HOME", pattern.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    ::unsetenv ("LV2_PATH");
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    if (! useFreshHome())
        return 2;

    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
