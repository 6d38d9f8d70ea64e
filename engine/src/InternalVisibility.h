#pragma once

/** Keeps the engine's internal classes out of the symbol tables of the binaries that link the
    engine, whatever visibility those binaries are built with. */
#if defined(_WIN32)
#define WENDRAKE_INTERNAL
#else
#define WENDRAKE_INTERNAL __attribute__((visibility("hidden")))
#endif
