// Opening and closing the editor many times in one process: the heap in use comes back to where
// it was. A leak of even one small component per editor would add up over the 200 cycles; the
// separate run under valgrind (editor_open_close) finds any block that is lost outright.

#include "EditorTestSupport.h"

#include <malloc.h>

using namespace EditorTest;

namespace
{
/** Bytes the allocator has handed out and not had back, all arenas and large blocks included. */
long long heapInUse()
{
    const auto info = mallinfo2();
    return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
}
} // namespace

class EditorLifetimeTest : public EditorFixture
{
protected:
    /** One opening as a host makes it: built, shown, resized once, painted, closed. */
    void openResizeAndClose(int cycle)
    {
        auto editor = openEditor();
        const int width = cycle % 2 == 0 ? 1000 : 900;
        editor->setSize(width, juce::roundToInt(width * 388.0 / 900.0));
        editor->createComponentSnapshot(editor->getLocalBounds(), true, 0.5f);
        pump(1);
    }
};

TEST_F(EditorLifetimeTest, OpeningAndClosingTheEditor200TimesLeavesTheHeapAsItWas)
{
    // The first openings fill the framework's caches (decoded pictures, glyphs at each size the
    // windows were painted at), which level off after some dozens of editors and stay for the
    // life of the process.
    for (int i = 0; i < 100; ++i)
        openResizeAndClose(i);

    pump(100);
    const auto before = heapInUse();

    for (int i = 0; i < 200; ++i)
        openResizeAndClose(i);

    pump(100);
    const auto growth = heapInUse() - before;

    // Losing even one small component (a label, about 1 kB) per editor would add some 200 kB.
    EXPECT_LT(growth, 32 * 1024) << "heap grew by " << growth << " bytes over 200 editors";
}
