#include "processor/PluginProcessor.h"

// The processor's side of the DSP engine: preparation and the coefficient builder thread.

void MorvVeltraneAudioProcessor::prepareEngine (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
}

void MorvVeltraneAudioProcessor::startCoeffBuilderThread()
{
    coeffBuilderThread = std::make_unique<CoeffBuilderThread> (engine.getCoeffBuilder());
    coeffBuilderThread->startThread();
}

void MorvVeltraneAudioProcessor::stopCoeffBuilderThread()
{
    if (coeffBuilderThread == nullptr)
        return;

    // Exit flag, wake-up, up to 1500 ms for the current build to finish, then the thread goes.
    coeffBuilderThread->stop();
    coeffBuilderThread.reset();
}
