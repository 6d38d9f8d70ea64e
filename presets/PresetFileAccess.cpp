#include "PresetFileAccess.h"

#if !JUCE_WINDOWS
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace PresetFileAccess
{
namespace
{
#if !JUCE_WINDOWS
/** Makes what was written to the file or folder durable on the disk. */
bool syncToDisk(const juce::File& file)
{
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return false;

    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}
#endif
} // namespace

Kind kindOf(const juce::File& file)
{
    if (file == juce::File())
        return Kind::missing;

#if JUCE_WINDOWS
    if (file.isDirectory())
        return Kind::folder;
    return file.existsAsFile() ? Kind::regularFile : Kind::missing;
#else
    struct stat info
    {
    };

    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return Kind::missing;

    if (S_ISREG(info.st_mode))
        return Kind::regularFile;

    return S_ISDIR(info.st_mode) ? Kind::folder : Kind::other;
#endif
}

juce::String realPathOf(const juce::File& file)
{
#if JUCE_WINDOWS
    return file.getLinkedTarget().getFullPathName();
#else
    if (char* resolved = ::realpath(file.getFullPathName().toRawUTF8(), nullptr))
    {
        const juce::String path{juce::CharPointer_UTF8(resolved)};
        std::free(resolved);
        return path;
    }

    return file.getFullPathName();
#endif
}

bool readPresetBytes(const juce::File& file, juce::MemoryBlock& bytes)
{
    bytes.reset();

#if JUCE_WINDOWS
    if (kindOf(file) != Kind::regularFile || file.getSize() > maxPresetBytes)
        return false;

    juce::FileInputStream stream(file);

    if (!stream.openedOk())
        return false;

    stream.readIntoMemoryBlock(bytes, maxPresetBytes + 1);
    return static_cast<juce::int64>(bytes.getSize()) <= maxPresetBytes;
#else
    // Opened without blocking, then asked what it is: opening a FIFO for reading would otherwise
    // wait for a writer for ever.
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return false;

    struct stat info
    {
    };

    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxPresetBytes;

    if (ok)
    {
        // One byte more than the size, to notice a file that grew since.
        const auto size = static_cast<size_t>(info.st_size);
        bytes.setSize(size + 1);
        size_t total = 0;

        while (total < bytes.getSize())
        {
            const auto got = ::read(fd, static_cast<char*>(bytes.getData()) + total, bytes.getSize() - total);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
            {
                ok = got == 0;
                break;
            }

            total += static_cast<size_t>(got);
        }

        ok = ok && total <= size;
        bytes.setSize(ok ? total : 0);
    }

    ::close(fd);
    return ok;
#endif
}

juce::File temporaryFileFor(const juce::File& target)
{
    const auto unique = juce::String::toHexString(juce::Random::getSystemRandom().nextInt64());
    return target.getSiblingFile("." + target.getFileName() + "." + unique + ".partial");
}

bool replaceFileContent(const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target.isDirectory())
        return false;

    juce::TemporaryFile temporary(target, temporaryFileFor(target));

    {
        juce::FileOutputStream out(temporary.getFile(), 16384);

        if (!out.openedOk())
            return false;

        if (bytes.getSize() > 0 && !out.write(bytes.getData(), bytes.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // The stream's flush does not report a short write, so check what actually landed.
    if (temporary.getFile().getSize() != static_cast<juce::int64>(bytes.getSize()))
        return false;

#if !JUCE_WINDOWS
    // The bytes reach the disk before the rename, so that a crash or power loss right after it
    // cannot leave an empty or partial file under the preset's name.
    if (!syncToDisk(temporary.getFile()))
        return false;
#endif

    if (!temporary.overwriteTargetFileWithTemporary())
        return false;

#if !JUCE_WINDOWS
    // The rename itself lives in the folder.
    syncToDisk(target.getParentDirectory());
#endif

    return true;
}
} // namespace PresetFileAccess
