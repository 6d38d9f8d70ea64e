#pragma once

namespace tessaryl::host
{

/** Makes Xlib report an X error on stderr and carry on, as a host application's toolkit does.
    JUCE installs such a handler only in an application of its own; a host program like a test
    otherwise keeps Xlib's, which ends the process at the first error. JUCE's LV2 hosting asks for
    the window manager's state of its windows, an X error where no window manager runs (Xvfb). */
void reportXErrorsAndCarryOn();

} // namespace tessaryl::host
