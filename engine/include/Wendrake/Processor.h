#pragma once

#include "Export.h"

namespace Wendrake
{

/** The engine library's abstract processor: one stereo or mono sample frame at a time. */
template <typename T>
class WENDRAKE_EXPORT Processor
{
public:
    virtual ~Processor();

    virtual void init(float sampleRate) = 0;
    virtual void processMono(T& sample, T sideChainSample) = 0;
    virtual void processStereo(T& left, T& right, T sideChainSample) = 0;
    virtual void setSideChain(bool on) = 0;
};

extern template class Processor<float>;
extern template class Processor<double>;

} // namespace Wendrake
