/*
 * Reads and writes interleaved float WAV audio. read walks the RIFF chunks after the 12-byte
 * header, taking the format code, channel count, rate and bit depth from "fmt " and the sample
 * bytes from "data", then converts every sample to float according to that format. write emits a
 * fixed 44-byte header for 32-bit float and then the samples. The detail helpers build and split
 * every multi-byte field byte by byte in little-endian order, so the result does not depend on the
 * host's byte order. Audio's frames and at index the interleaved samples by channel count.
 */
#pragma once

// Just enough WAV for the jalv test's files: reads 16/24/32-bit PCM and 32-bit float (plain or
// extensible format), writes 32-bit float. Samples are interleaved.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaryl::wav
{

struct Audio
{
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples; // interleaved

    // With no channels this gives 0 instead of dividing by zero; a trailing partial frame is
    // dropped, so 7 stereo samples give 3 frames.
    std::size_t frames() const { return channels > 0 ? samples.size() / (std::size_t) channels : 0; }
    // Frame 3, channel 1 of stereo audio is samples[3 * 2 + 1] = samples[7].
    float at (std::size_t frame, int channel) const { return samples[frame * (std::size_t) channels + (std::size_t) channel]; }
};

namespace detail
{
inline std::uint32_t le32 (const unsigned char* p)
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
}

inline std::uint16_t le16 (const unsigned char* p)
{
    return (std::uint16_t) (p[0] | (p[1] << 8));
}

inline void put32 (std::ofstream& out, std::uint32_t v)
{
    const unsigned char b[4] = { (unsigned char) v,
                                 (unsigned char) (v >> 8),
                                 (unsigned char) (v >> 16),
                                 (unsigned char) (v >> 24) };
    out.write (reinterpret_cast<const char*> (b), 4);
}

inline void put16 (std::ofstream& out, std::uint16_t v)
{
    const unsigned char b[2] = { (unsigned char) v, (unsigned char) (v >> 8) };
    out.write (reinterpret_cast<const char*> (b), 2);
}
} // namespace detail

/** Throws std::runtime_error with the reason when the file cannot be read. */
inline Audio read (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);

    if (! in)
        throw std::runtime_error ("cannot open " + path);

    const std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error (path + " is not a WAV file");

    Audio audio;
    int format = 0, bits = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;

    for (std::size_t pos = 12; pos + 8 <= bytes.size();)
    {
        const auto* chunk = bytes.data() + pos;
        std::size_t size = detail::le32 (chunk + 4);
        // Bytes left after this chunk's 8-byte header; clamping to it keeps every later read
        // inside the buffer.
        const auto available = bytes.size() - pos - 8;

        // Recorders that stop abruptly may leave a size of 0 or 0xffffffff in the data chunk.
        if (size > available)
            size = available;

        if (std::memcmp (chunk, "fmt ", 4) == 0 && size >= 16)
        {
            format = detail::le16 (chunk + 8);
            audio.channels = detail::le16 (chunk + 10);
            audio.sampleRate = (int) detail::le32 (chunk + 12);
            bits = detail::le16 (chunk + 22);

            // The extensible sub-format starts 24 bytes into the chunk body, so a body of at least
            // 26 bytes holds the two bytes that then stand in for the format code checked below.
            if (format == 0xfffe && size >= 26)
                format = detail::le16 (chunk + 32); // first two bytes of the sub-format GUID
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            data = chunk + 8;
            // The clamp above leaves a size of 0 unchanged, so an empty data size here takes the
            // rest of the file.
            dataSize = (size == 0 && available > 0) ? available : size;
        }

        // Chunk bodies are padded to even length: a 17-byte chunk moves pos on by 8 + 17 + 1 = 26.
        pos += 8 + size + (size & 1);
    }

    if (data == nullptr || audio.channels <= 0)
        throw std::runtime_error (path + " has no fmt or data chunk");

    const auto bytesPerSample = (std::size_t) bits / 8;

    // Passing this check also keeps bytesPerSample at 2, 3 or 4 before the division below.
    if (! ((format == 1 && (bits == 16 || bits == 24 || bits == 32)) || (format == 3 && bits == 32)))
        throw std::runtime_error (path + ": unsupported sample format " + std::to_string (format) + "/" + std::to_string (bits));

    // Rounds down to whole frames: 10 bytes of 16-bit stereo are 5 samples, kept as 4.
    const auto count = dataSize / bytesPerSample / (std::size_t) audio.channels * (std::size_t) audio.channels;
    audio.samples.resize (count);

    for (std::size_t i = 0; i < count; ++i)
    {
        const auto* p = data + i * bytesPerSample;

        // Float samples are copied bit for bit. 16-bit samples are divided by 32768, so -32768
        // gives -1.0. 24-bit samples are placed in the top of a 32-bit word and shifted back down
        // as signed, which carries the sign bit through.
        if (format == 3)
        {
            const auto raw = detail::le32 (p);
            float value;
            std::memcpy (&value, &raw, 4);
            audio.samples[i] = value;
        }
        else if (bits == 16)
            audio.samples[i] = (float) (std::int16_t) detail::le16 (p) / 32768.0f;
        else if (bits == 24)
            audio.samples[i] = (float) ((std::int32_t) (((std::uint32_t) p[0] << 8) | ((std::uint32_t) p[1] << 16)
                                                        | ((std::uint32_t) p[2] << 24))
                                        >> 8)
                               / 8388608.0f;
        else
            audio.samples[i] = (float) ((double) (std::int32_t) detail::le32 (p) / 2147483648.0);
    }

    return audio;
}

/** Writes 32-bit float; throws std::runtime_error when the file cannot be written. */
inline void write (const std::string& path, const Audio& audio)
{
    std::ofstream out (path, std::ios::binary);

    if (! out)
        throw std::runtime_error ("cannot write " + path);

    const auto dataSize = (std::uint32_t) (audio.samples.size() * 4);
    out.write ("RIFF", 4);
    // 36 covers the rest of the header after this field: "WAVE" (4), the fmt chunk header (8) and
    // body (16), and the data chunk header (8).
    detail::put32 (out, 36 + dataSize);
    out.write ("WAVEfmt ", 8);
    detail::put32 (out, 16);
    detail::put16 (out, 3);
    detail::put16 (out, (std::uint16_t) audio.channels);
    detail::put32 (out, (std::uint32_t) audio.sampleRate);
    // Bytes per second: 48000 Hz stereo gives 48000 * 2 * 4 = 384000.
    detail::put32 (out, (std::uint32_t) audio.sampleRate * (std::uint32_t) audio.channels * 4);
    detail::put16 (out, (std::uint16_t) (audio.channels * 4));
    detail::put16 (out, 32);
    out.write ("data", 4);
    detail::put32 (out, dataSize);

    for (const auto sample : audio.samples)
    {
        std::uint32_t raw;
        std::memcpy (&raw, &sample, 4);
        detail::put32 (out, raw);
    }

    // A failed write anywhere above leaves the stream failed, so this single check catches all of
    // them.
    if (! out)
        throw std::runtime_error ("cannot write " + path);
}

} // namespace tessaryl::wav
