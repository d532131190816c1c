#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

namespace veltrane::test
{
// Creates an empty temporary folder, points HOME at it and clears XDG_CONFIG_HOME, so that the
// plug-in's presets and settings neither come from the user's folders nor land in them. Returns
// the folder's path, or an empty string on failure. Header-only: the tests, the benchmarks and
// the editor renderer all use it.
inline juce::String makeFreshHome()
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
} // namespace veltrane::test
