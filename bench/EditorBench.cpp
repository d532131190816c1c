// The editor window's costs that a user feels: how long the window takes to appear (built and
// painted once), the first time in a process and later, what one frame of the level meter
// costs while audio plays, and how long the preset menu takes to open with thousands of presets.
//
// Everything is painted into an image with JUCE's software renderer, the renderer JUCE's Linux
// windows use, so no display is needed. A window repaints a dirty area by painting the editor
// clipped to it (Component::paintEntireComponent); the benchmarks do the same.

#include "EditorBench.h"

#include "BinaryData.h"
#include "support/FreshHome.h"
#include "editor/EditorLayout.h"
#include "editor/PluginEditor.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsBetween (Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli> (end - start).count();
}

struct OpenTimes
{
    double constructMs = 0.0;
    double paintMs = 0.0;
};

juce::Image makeWindowImage()
{
    return { juce::Image::ARGB, EditorLayout::width, EditorLayout::height, true };
}

// Builds the editor as a host does (createEditor) and paints all of it once, as its window does
// when it first appears. The editor is closed again afterwards, outside the times.
OpenTimes openAndPaintOnce (MorvVeltraneAudioProcessor& processor)
{
    auto window = makeWindowImage();

    const auto start = Clock::now();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto built = Clock::now();
    {
        juce::Graphics g (window);
        editor->paintEntireComponent (g, true);
    }
    const auto painted = Clock::now();
    benchmark::DoNotOptimize (window.getPixelData());

    editor.reset();
    // The window posts a few messages while it opens; nothing here runs a message loop, so let
    // them go before the next window.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    return { millisecondsBetween (start, built), millisecondsBetween (built, painted) };
}

void setParameter (MorvVeltraneAudioProcessor& processor, const char* id, float realValue)
{
    if (auto* parameter = processor.getValueTreeState().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

// Starts this binary again to open one editor in a fresh process; empty when that failed.
std::optional<OpenTimes> openInFreshProcess()
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    juce::ChildProcess child;
    if (! child.start (juce::StringArray { self.getFullPathName(), coldEditorOpenOption },
                       juce::ChildProcess::wantStdOut))
        return std::nullopt;

    const auto output = child.readAllProcessOutput();
    if (! child.waitForProcessToFinish (60000) || child.getExitCode() != 0)
        return std::nullopt;

    const auto line = output.fromLastOccurrenceOf ("editor-open:", false, false).trim();
    const auto fields = juce::StringArray::fromTokens (line, false);
    if (fields.size() != 2)
        return std::nullopt;
    return OpenTimes { fields[0].getDoubleValue(), fields[1].getDoubleValue() };
}

void reportOpenTimes (benchmark::State& state, double constructMs, double paintMs)
{
    state.counters["construct_ms"] = benchmark::Counter (constructMs, benchmark::Counter::kAvgIterations);
    state.counters["paint_ms"] = benchmark::Counter (paintMs, benchmark::Counter::kAvgIterations);
}

// The first editor of a process: the embedded images and typefaces are decoded on the way, as
// when a user opens the plug-in's window for the first time after the host loaded it. Every
// measurement is a process of its own; the time is construction plus first paint.
void BM_EditorOpenCold (benchmark::State& state)
{
    double constructMs = 0.0, paintMs = 0.0;
    for (auto _ : state)
    {
        const auto times = openInFreshProcess();
        if (! times.has_value())
        {
            state.SkipWithError ("the editor could not be opened in a fresh process");
            return;
        }
        state.SetIterationTime ((times->constructMs + times->paintMs) / 1000.0);
        constructMs += times->constructMs;
        paintMs += times->paintMs;
    }
    reportOpenTimes (state, constructMs, paintMs);
}
BENCHMARK (BM_EditorOpenCold)->UseManualTime()->Iterations (12)->Unit (benchmark::kMillisecond);

// A later editor of the same process (the user closes the window and opens it again, or opens a
// second instance's window): construction plus first paint.
void BM_EditorOpenWarm (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    MorvVeltraneAudioProcessor processor;
    (void) openAndPaintOnce (processor);

    double constructMs = 0.0, paintMs = 0.0;
    for (auto _ : state)
    {
        const auto times = openAndPaintOnce (processor);
        state.SetIterationTime ((times.constructMs + times.paintMs) / 1000.0);
        constructMs += times.constructMs;
        paintMs += times.paintMs;
    }
    reportOpenTimes (state, constructMs, paintMs);
}
BENCHMARK (BM_EditorOpenWarm)->UseManualTime()->Unit (benchmark::kMillisecond);

// One tick of the level meter while audio plays: the meter reads the processor's levels and moves
// its LEDs, and the window repaints the meter's own area, which paints the window's background
// and mode image under it and then the meter. The audio between two ticks (16 ms at 48 kHz, a
// level that sweeps up and down so that the LEDs keep moving) is processed outside the time.
// Argument: the mode (0 VELT: the base image only; 2 CLEAN: the base image and the CLEAN image).
void BM_MeterFrame (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int samplesPerTick = 768;

    juce::ScopedJuceInitialiser_GUI juceInit;
    MorvVeltraneAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, samplesPerTick);
    processor.prepareToPlay (sampleRate, samplesPerTick);
    setParameter (processor, ParamIDs::cleanMode, (float) state.range (0));

    MorvVeltraneAudioProcessorEditor editor (processor);
    auto window = makeWindowImage();
    {
        juce::Graphics g (window);
        editor.paintEntireComponent (g, true);
    }
    const auto meterArea = editor.levelMeter.getBoundsInParent();

    juce::AudioBuffer<float> buffer (2, samplesPerTick);
    juce::MidiBuffer midi;
    double phase = 0.0;
    int tick = 0;
    for (auto _ : state)
    {
        // A 220 Hz tone whose level sweeps between -48 and 0 dBFS over 64 ticks.
        const auto sweep = std::abs ((tick++ % 64) - 32) / 32.0f;
        const auto gain = juce::Decibels::decibelsToGain (-48.0f * sweep);
        for (int i = 0; i < samplesPerTick; ++i, phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, gain * (float) std::sin (phase));
        processor.processBlock (buffer, midi);

        const auto start = Clock::now();
        editor.levelMeter.timerCallback();
        {
            juce::Graphics g (window);
            g.reduceClipRegion (meterArea);
            editor.paintEntireComponent (g, true);
        }
        state.SetIterationTime (millisecondsBetween (start, Clock::now()) / 1000.0);
        benchmark::DoNotOptimize (window.getPixelData());
    }
}
BENCHMARK (BM_MeterFrame)->Arg (0)->Arg (2)->UseManualTime()->Unit (benchmark::kMicrosecond);

// A fresh HOME for as long as it lives, so that a benchmark's presets neither come from the
// user's folder nor stay in it. The processor finds its presets folder through HOME when it is made.
class TemporaryHome
{
public:
    TemporaryHome() : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {})), folder (veltrane::test::makeFreshHome()) {}

    ~TemporaryHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        if (folder.isNotEmpty())
            juce::File (folder).deleteRecursively();
    }

    bool isReady() const noexcept { return folder.isNotEmpty(); }

private:
    juce::String previous, folder;
};

// Opening the preset menu with 3,000 user presets: the click on the display builds the rows and
// opens the box, and the window paints the area under it as it looks once the box has faded in
// (the card and its first 18 rows). The folders were scanned once before, as an open window has
// done. Each open is timed; `first_ms` is the first and `max_ms` the slowest one, where a stall
// would show. Argument: the names' script (0 Latin; 1 a mix of Japanese, Korean, emoji, Cyrillic
// and accented Latin, whose characters Montserrat partly lacks: the first open in the process
// also finds and loads the fallback fonts, and the others find them remembered). Runs once per
// process, so the first open is the first ever.
void BM_PresetMenuOpen (benchmark::State& state)
{
    static const char* const mixedNames[] = { "夜の音色", "소리", "🔥 Lead", "Тёплый", "Crème", "ドラム", "🎸 Riff", "朝の設定" };
    constexpr int presetCount = 3000;

    juce::ScopedJuceInitialiser_GUI juceInit;
    TemporaryHome home;
    if (! home.isReady())
    {
        state.SkipWithError ("no temporary HOME");
        return;
    }
    MorvVeltraneAudioProcessor processor;
    // User presets only, so that the rows the menu shows first are theirs.
    for (const auto& factoryPreset : processor.getPresetManager()->factoryFolder.findChildFiles (juce::File::findFiles, false))
        factoryPreset.deleteFile();
    const auto userFolder = processor.getPresetManager()->userFolder;
    int presetSize = 0;
    const auto* presetData = BinaryData::getNamedResource ("Default_morv", presetSize);
    for (int i = 0; i < presetCount; ++i)
    {
        // Numbered first, so that the scripts take turns in the menu's order.
        const auto word = state.range (0) == 0 ? juce::String ("Preset")
                                               : juce::String::fromUTF8 (mixedNames[i % juce::numElementsInArray (mixedNames)]);
        userFolder.getChildFile (juce::String (i).paddedLeft ('0', 4) + " " + word + ".morv").replaceWithData (presetData, (size_t) presetSize);
    }

    MorvVeltraneAudioProcessorEditor editor (processor);
    editor.getPresetCatalogue().refreshIfNeeded();
    auto& menu = editor.getPresetMenu();
    auto window = makeWindowImage();

    double firstMs = -1.0, maxMs = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        menu.showPresetMenu();
        if (auto* box = menu.getBox())
        {
            // The box fades in from nothing; paint it as it stands once faded in.
            juce::Desktop::getInstance().getAnimator().cancelAnimation (box, true);
            juce::Graphics g (window);
            g.reduceClipRegion (box->getBounds());
            editor.paintEntireComponent (g, true);
        }
        const auto ms = millisecondsBetween (start, Clock::now());
        state.SetIterationTime (ms / 1000.0);
        maxMs = std::max (maxMs, ms);
        if (firstMs < 0.0)
            firstMs = ms;
        benchmark::DoNotOptimize (window.getPixelData());

        if (menu.getBox() == nullptr)
        {
            state.SkipWithError ("the preset menu did not open");
            return;
        }
        menu.dismissPresetMenu();
        for (int i = 0; i < 100 && menu.getBox() != nullptr; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    state.counters["first_ms"] = firstMs;
    state.counters["max_ms"] = maxMs;
}
BENCHMARK (BM_PresetMenuOpen)->Arg (0)->Arg (1)->UseManualTime()->Iterations (30)->Unit (benchmark::kMillisecond);
} // namespace

int runColdEditorOpen()
{
    OpenTimes times;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        MorvVeltraneAudioProcessor processor;
        times = openAndPaintOnce (processor);
    }
    std::cout << "editor-open: " << times.constructMs << ' ' << times.paintMs << std::endl;
    return 0;
}
