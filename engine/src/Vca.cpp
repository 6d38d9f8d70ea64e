/*
 * Forwards each call of Vca<T> to a CompressorStereo<T> that the constructor allocates on the heap
 * and the destructor deletes. Mono calls reuse the stereo routines: the per-sample one runs the
 * right channel on a throwaway copy, and the block one passes nullptr for the right channel. The
 * side-chain switch and the gain reduction write or read fields of the engine directly, while
 * every other setting goes through the engine's own setter.
 */
#include <Wendrake/Vca.h>

#include "CompressorStereo.h"

namespace Wendrake::Compressor
{

template <typename T>
Vca<T>::Vca() : impl(new CompressorStereo<T>())
{
}

template <typename T>
Vca<T>::~Vca()
{
    delete impl;
}

template <typename T>
void Vca<T>::init(float sampleRate)
{
    impl->init(sampleRate);
}

template <typename T>
void Vca<T>::processMono(T& sample, T sideChainSample)
{
    // The right channel runs on a copy, so both channels of the high-pass stay in step.
    T copy = sample;
    impl->process(sample, copy, sideChainSample);
}

template <typename T>
void Vca<T>::processStereo(T& left, T& right, T sideChainSample)
{
    impl->process(left, right, sideChainSample);
}

template <typename T>
void Vca<T>::processStereoBlock(T* left, T* right, const T* sideChain, int numFrames)
{
    impl->processBlock(left, right, sideChain, numFrames);
}

template <typename T>
void Vca<T>::processMonoBlock(T* samples, const T* sideChain, int numFrames)
{
    // Mono blocks share the stereo block routine, with nullptr in place of the right channel's
    // samples.
    impl->processBlock(samples, nullptr, sideChain, numFrames);
}

template <typename T>
void Vca<T>::setSideChain(bool on)
{
    // Written straight into the engine's field rather than through a setter.
    impl->sideChain = on;
}

template <typename T>
void Vca<T>::setAttack(AttackType attack)
{
    impl->setAttack(attack);
}

template <typename T>
void Vca<T>::setRelease(ReleaseType release)
{
    impl->setRelease(release);
}

template <typename T>
void Vca<T>::setRatio(RatioType ratio)
{
    impl->setRatio(ratio);
}

template <typename T>
void Vca<T>::setThreshold(T decibels)
{
    impl->setThreshold(decibels);
}

template <typename T>
void Vca<T>::setMakeUp(T decibels)
{
    impl->setMakeUp(decibels);
}

template <typename T>
void Vca<T>::setHpfFrequency(HpfFrequencyType frequency)
{
    impl->setHpfFrequency(frequency);
}

template <typename T>
T Vca<T>::getGainReduction() const
{
    // Read from the engine's field as the last processing call left it.
    return impl->gainReduction;
}

// The engine's binaries carry these instantiations, with their virtual tables and type
// information, for every consumer.
template class Vca<float>;
template class Vca<double>;

} // namespace Wendrake::Compressor
