#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessaryl::bench
{

/** Stereo pink noise, the same on every run, with independent channels, scaled so that its
    largest sample over both channels lies at `peakDecibels` dBFS. */
juce::AudioBuffer<float> stereoPinkNoise(int numSamples, float peakDecibels);

} // namespace tessaryl::bench
