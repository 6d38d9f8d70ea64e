#pragma once

/** Marks the engine's public classes for export from every binary that links the engine,
    even when that binary is built with hidden visibility (as the plug-in wrappers are). */
#if defined(_WIN32)
#define WENDRAKE_EXPORT __declspec(dllexport)
#else
#define WENDRAKE_EXPORT __attribute__((visibility("default")))
#endif
