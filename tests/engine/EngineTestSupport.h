#pragma once

#include <Wendrake/Vca.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace EngineTest
{

using SampleTypes = ::testing::Types<float, double>;

template <typename T>
using Vca = Wendrake::Compressor::Vca<T>;

inline constexpr float rate = 44100.0f;
inline constexpr int oneSecond = 44100;

inline double gainOf(double decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

/** Runs a constant pair through the engine; the last output is left in the arguments. */
template <typename T>
void runConstant(Vca<T>& engine, T& left, T& right, T sideChain, int frames)
{
    const T inLeft = left;
    const T inRight = right;

    for (int i = 0; i < frames; ++i)
    {
        left = inLeft;
        right = inRight;
        engine.processStereo(left, right, sideChain);
    }
}

/** Noise whose level alternates between loud and quiet every 50 ms, so attack, release and
    the crest factor all keep moving; the side chain is a separate noise. */
struct ProgramSignal
{
    std::vector<double> left, right, sideChain;

    explicit ProgramSignal(int frames, unsigned seed = 7)
    {
        std::mt19937 generator(seed);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);

        for (int i = 0; i < frames; ++i)
        {
            const double level = (i / 2205) % 2 == 0 ? 0.8 : 0.05;
            left.push_back(level * noise(generator));
            right.push_back(level * noise(generator));
            sideChain.push_back(0.5 * noise(generator));
        }
    }

    int size() const { return int(left.size()); }
};

/** The settings most tests compress with: everything that has state is running. */
template <typename T>
void useBusySettings(Vca<T>& engine)
{
    engine.setAttack(Vca<T>::Ms1);
    engine.setRelease(Vca<T>::Auto);
    engine.setRatio(Vca<T>::Ratio4);
    engine.setThreshold(T(-30));
    engine.setMakeUp(T(2));
    engine.setHpfFrequency(Vca<T>::Hz20);
}

} // namespace EngineTest
