#include "StateBytesCheck.h"

#include <cstdint>
#include <cstring>

namespace StateBytesCheck
{
namespace
{
// Type markers of the framework's variant stream form.
enum Marker : std::uint8_t
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8,
    markerUndefined = 9
};

/** Strict UTF-8 (shortest forms, no surrogates, nothing above U+10FFFF). The framework decodes
    and re-encodes texts, which changes any other byte sequence, so only these read back as they
    were written. */
bool isValidUtf8(const std::uint8_t* text, std::size_t length) noexcept
{
    std::size_t i = 0;

    while (i < length)
    {
        const std::uint8_t lead = text[i];
        std::size_t extra = 0;
        std::uint32_t codePoint = 0;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extra = 1;
            codePoint = lead & 0x1fu;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            codePoint = lead & 0x0fu;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            codePoint = lead & 0x07u;
        }
        else
        {
            return false;
        }

        if (extra > length - i - 1)
            return false;

        for (std::size_t k = 1; k <= extra; ++k)
        {
            const std::uint8_t next = text[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        const std::uint32_t smallest = extra == 1 ? 0x80u : (extra == 2 ? 0x800u : 0x10000u);
        if (codePoint < smallest || codePoint > 0x10ffffu || (codePoint >= 0xd800u && codePoint <= 0xdfffu))
            return false;

        i += extra + 1;
    }

    return true;
}

class Walker
{
public:
    Walker(const std::uint8_t* start, std::size_t size) noexcept : position(start), end(start + size) {}

    bool tree(int depth) noexcept
    {
        if (depth > maxNestingDepth)
            return false;

        std::size_t typeLength = 0;
        if (!string(typeLength) || typeLength == 0)
            return false;

        std::int64_t numProperties = 0;
        if (!count(numProperties))
            return false;

        for (std::int64_t i = 0; i < numProperties; ++i)
        {
            std::size_t nameLength = 0;
            if (!string(nameLength) || nameLength == 0 || !value(depth + 1))
                return false;
        }

        std::int64_t numChildren = 0;
        if (!count(numChildren))
            return false;

        for (std::int64_t i = 0; i < numChildren; ++i)
            if (!tree(depth + 1))
                return false;

        return true;
    }

private:
    std::size_t remaining() const noexcept { return static_cast<std::size_t>(end - position); }

    bool skip(std::size_t numBytes) noexcept
    {
        if (numBytes > remaining())
            return false;
        position += numBytes;
        return true;
    }

    /** The framework's compressed int: a size byte (low 7 bits: 0 to 4 following bytes, top bit:
        negative), then that many little-endian bytes of a 32-bit int. */
    bool compressedInt(std::int64_t& result) noexcept
    {
        if (remaining() < 1)
            return false;

        const std::uint8_t sizeByte = *position++;
        const int numBytes = sizeByte & 0x7f;

        if (numBytes > 4 || static_cast<std::size_t>(numBytes) > remaining())
            return false;

        std::uint32_t bits = 0;
        for (int i = 0; i < numBytes; ++i)
            bits |= static_cast<std::uint32_t>(position[i]) << (8 * i);
        position += numBytes;

        const auto magnitude = static_cast<std::int64_t>(static_cast<std::int32_t>(bits));
        result = (sizeByte & 0x80) != 0 ? -magnitude : magnitude;
        return true;
    }

    /** A count of items that follow: never negative, and each item takes at least one byte. */
    bool count(std::int64_t& result) noexcept
    {
        return compressedInt(result) && result >= 0 && static_cast<std::uint64_t>(result) <= remaining();
    }

    /** A zero-terminated UTF-8 string; the terminator must lie inside the bytes. */
    bool string(std::size_t& length) noexcept
    {
        const void* terminator = std::memchr(position, 0, remaining());
        if (terminator == nullptr)
            return false;

        length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(terminator) - position);
        if (!isValidUtf8(position, length))
            return false;

        position += length + 1;
        return true;
    }

    /** A variant: its byte count (0 for void), then a marker and the payload the marker implies.
        The count must match what the marker's payload really takes. */
    bool value(int depth) noexcept
    {
        if (depth > maxNestingDepth)
            return false;

        std::int64_t numBytes = 0;
        if (!compressedInt(numBytes) || numBytes < 0 || static_cast<std::uint64_t>(numBytes) > remaining())
            return false;

        if (numBytes == 0)
            return true;

        const std::uint8_t marker = *position++;
        const auto payloadSize = static_cast<std::size_t>(numBytes - 1);

        switch (marker)
        {
        case markerInt:
            return payloadSize == 4 && skip(4);
        case markerInt64:
        case markerDouble:
            return payloadSize == 8 && skip(8);
        case markerBoolTrue:
        case markerBoolFalse:
        case markerUndefined:
            return payloadSize == 0;
        case markerString:
            // The text and its terminator, and no other zero byte: the framework would cut a
            // text at an inner zero, so such a state would not read back as it was written.
            return payloadSize >= 1 && payloadSize <= remaining() && position[payloadSize - 1] == 0 &&
                   std::memchr(position, 0, payloadSize - 1) == nullptr &&
                   isValidUtf8(position, payloadSize - 1) && skip(payloadSize);
        case markerBinary:
            return skip(payloadSize);
        case markerArray:
        {
            const std::uint8_t* const payloadEnd = position + payloadSize;
            std::int64_t numElements = 0;
            if (!count(numElements))
                return false;

            for (std::int64_t i = 0; i < numElements; ++i)
                if (!value(depth + 1))
                    return false;

            return position == payloadEnd;
        }
        default:
            return false;
        }
    }

    const std::uint8_t* position;
    const std::uint8_t* const end;
};
} // namespace

bool isWellFormedTree(const void* data, std::size_t numBytes) noexcept
{
    if (data == nullptr || numBytes == 0)
        return false;

    return Walker(static_cast<const std::uint8_t*>(data), numBytes).tree(0);
}

bool isWellFormedTree(const void* data, std::size_t numBytes, const char* rootType) noexcept
{
    if (rootType == nullptr || !isWellFormedTree(data, numBytes))
        return false;

    // A well-formed tree begins with its zero-terminated type, inside the bytes.
    const std::size_t typeSize = std::strlen(rootType) + 1;
    return typeSize <= numBytes && std::memcmp(data, rootType, typeSize) == 0;
}
} // namespace StateBytesCheck
