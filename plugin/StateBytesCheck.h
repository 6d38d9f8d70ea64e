#pragma once

#include <cstddef>

/** A bounded walk over bytes in the framework's binary value-tree stream form.

    The framework's reader trusts the counts and lengths in the bytes, so a damaged or crafted
    state can make it loop or allocate far beyond the size of the data. This walk reads the same
    form without allocating and accepts the bytes only when they hold one complete tree whose
    every count and length fits in the bytes that remain, with nesting no deeper than
    maxNestingDepth, and only in the forms the framework writes (texts in valid UTF-8 without
    inner zeros, value sizes that match their kind), so that what it accepts reads back
    unchanged. Bytes after a complete tree are ignored, as the framework's reader ignores them. */
namespace StateBytesCheck
{
/** Trees and array values inside each other, counted together; a plug-in state needs 2. */
inline constexpr int maxNestingDepth = 64;

bool isWellFormedTree(const void* data, std::size_t numBytes) noexcept;

/** As above, and the root's type is exactly rootType (a zero-terminated UTF-8 text): a tree of
    another type is another program's state, not ours. */
bool isWellFormedTree(const void* data, std::size_t numBytes, const char* rootType) noexcept;
} // namespace StateBytesCheck
