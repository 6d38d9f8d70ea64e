// Defines the C library's remove() in the test program, which takes precedence over the
// library's; the framework's File::deleteFile calls it for files. Other paths go to the real one.

#include "FailingRemoval.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace
{
std::mutex pathLock;
std::string failingPath;

using RemoveFunction = int (*)(const char*);

RemoveFunction realRemove()
{
    static const auto function = reinterpret_cast<RemoveFunction>(dlsym(RTLD_NEXT, "remove"));
    return function;
}
} // namespace

namespace FailingRemoval
{
void failFor(const juce::File& file)
{
    const std::lock_guard<std::mutex> lock(pathLock);
    failingPath = file == juce::File() ? std::string() : file.getFullPathName().toStdString();
}
} // namespace FailingRemoval

extern "C" int remove(const char* path) noexcept
{
    {
        const std::lock_guard<std::mutex> lock(pathLock);

        if (path != nullptr && !failingPath.empty() && failingPath == path)
        {
            errno = EACCES;
            return -1;
        }
    }

    return realRemove()(path);
}
