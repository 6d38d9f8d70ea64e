/*
 * Installs an Xlib error handler that prints the error and request codes to stderr and lets the
 * process carry on.
 */
#include "x_errors.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace tessaryl::host
{

void reportXErrorsAndCarryOn()
{
    XSetErrorHandler (
        [] (Display*, XErrorEvent* event)
        {
            std::fprintf (stderr, "X error %d (request %d) ignored\n", (int) event->error_code, (int) event->request_code);
            return 0;
        });
}

} // namespace tessaryl::host
