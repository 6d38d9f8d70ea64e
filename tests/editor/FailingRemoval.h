#pragma once

#include <juce_core/juce_core.h>

/** Makes the C library's remove() fail for one path in this test program, as it fails for a
    file the user may not delete. Tests run as root too, where permissions cannot make a delete
    fail. */
namespace FailingRemoval
{
/** From now on, removing this path fails with EACCES; an empty File ends it. */
void failFor(const juce::File& file);
} // namespace FailingRemoval
