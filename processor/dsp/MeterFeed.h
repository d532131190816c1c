#pragma once

#include <atomic>

// The output levels the level meter reads on the message thread, without a lock.
class MeterFeed
{
public:
    // Stage 10: writes the sub-block's channel peaks as dB (-100 at or below 1e-12), then bumps
    // the counter once, also for an empty sub-block. With one channel the right level keeps
    // its last value.
    void write (const float* peaks, int numChannels) noexcept;

    float getMeterLevelDb (int channel) const noexcept;
    int getMeterUpdateCounter() const noexcept { return meterUpdateCounter.load (std::memory_order_acquire); }

    static float peakToDb (float peak) noexcept;

private:
    std::atomic<float> meterLevelDb[2] { { -100.0f }, { -100.0f } };
    std::atomic<int> meterUpdateCounter { 0 };
};
