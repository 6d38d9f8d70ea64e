/*
 * Tests StateBytesCheck::isWellFormedTree. The function decides whether a byte string holds one
 * complete tree in the framework's ValueTree stream form and, when a root type is passed, whether
 * the root has exactly that type. Valid input comes from the framework itself: the processor's
 * state, a tree holding every value kind, and random trees. Every cut of that input must fail.
 * Hand-built strings from Writer cover counts, value sizes and markers, UTF-8 and nesting depth.
 * Whatever is accepted must also read back through juce::ValueTree::readFromData. A rejected
 * crafted state given to setStateInformation must leave the processor's state and parameter
 * unchanged.
 */
#include "ProcessorTestSupport.h"
#include "StateBytesCheck.h"

#include <random>

using namespace TestSupport;

namespace
{
using Bytes = std::vector<unsigned char>;

// Both overloads use the two-argument call, so no root type is required.
bool accepted(const Bytes& bytes)
{
    return StateBytesCheck::isWellFormedTree(bytes.data(), bytes.size());
}

bool accepted(const juce::MemoryBlock& block)
{
    return StateBytesCheck::isWellFormedTree(block.getData(), block.getSize());
}

// A vector copy lets the tests below cut or extend the bytes freely.
Bytes toBytes(const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const unsigned char*>(block.getData());
    return Bytes(data, data + block.getSize());
}

/** Builds byte strings in the stream form piece by piece, right or wrong. */
struct Writer
{
    // Appends the characters and a terminating zero, as the stream form writes names and types:
    // text("T") adds 'T' then 0.
    Writer& text(const char* s)
    {
        for (; *s != 0; ++s)
            bytes.push_back(static_cast<unsigned char>(*s));
        bytes.push_back(0);
        return *this;
    }

    // Appends the bytes exactly as given, with no terminator, so malformed pieces can be written.
    Writer& raw(std::initializer_list<unsigned char> values)
    {
        bytes.insert(bytes.end(), values);
        return *this;
    }

    /** A compressed int, as the framework writes it. */
    Writer& count(int value)
    {
        // Encoding through the framework's own writer keeps every count byte for byte as real
        // state would hold it.
        juce::MemoryOutputStream out;
        out.writeCompressedInt(value);
        const auto* data = static_cast<const unsigned char*>(out.getData());
        bytes.insert(bytes.end(), data, data + out.getDataSize());
        return *this;
    }

    Writer& repeat(unsigned char value, size_t times)
    {
        bytes.insert(bytes.end(), times, value);
        return *this;
    }

    // Each builder call appends to this vector and returns the Writer, so the calls chain in
    // stream order.
    Bytes bytes;
};

/** One tree of every kind of value the stream form knows, nested arrays and binary included. */
juce::ValueTree treeWithEveryValueKind()
{
    juce::ValueTree root("Root");
    root.setProperty("int", 42, nullptr);
    // 1 << 40 does not fit in 32 bits, so this value is stored as a 64-bit int rather than an int.
    root.setProperty("int64", static_cast<juce::int64>(1) << 40, nullptr);
    root.setProperty("double", -3.25, nullptr);
    root.setProperty("true", true, nullptr);
    root.setProperty("false", false, nullptr);
    // The string holds a non-ASCII character written as a two-byte UTF-8 sequence.
    root.setProperty("string", juce::String(juce::CharPointer_UTF8("Pr\xc3\xa9set")), nullptr);
    root.setProperty("empty string", juce::String(), nullptr);
    // An empty var and an undefined var are kept as two separate properties, so both are covered.
    root.setProperty("void", juce::var(), nullptr);
    root.setProperty("undefined", juce::var::undefined(), nullptr);
    juce::MemoryBlock binary(300);
    // 300 bytes, each set to 7.
    binary.fillWith(7);
    root.setProperty("binary", binary, nullptr);
    root.setProperty("empty binary", juce::MemoryBlock(), nullptr);

    juce::Array<juce::var> inner{1, "two", 3.0};
    // The outer array nests the inner array, an empty array, the binary block and a bool, so
    // arrays hold arrays and binary.
    juce::Array<juce::var> outer{juce::var(inner), juce::var(juce::Array<juce::var>()), binary, true};
    root.setProperty("array", outer, nullptr);

    juce::ValueTree child("Child");
    child.setProperty("x", 1, nullptr);
    // A grandchild puts a tree two levels below the root.
    child.appendChild(juce::ValueTree("Grandchild"), nullptr);
    root.appendChild(child, nullptr);
    root.appendChild(juce::ValueTree("Second"), nullptr);
    return root;
}

// Every tree has zero properties and one child, except the last, which has none: count 2 gives "T"
// 0 1, then "T" 0 0, a root with one child.
Bytes nestedTrees(int count)
{
    Writer w;
    for (int i = 0; i < count; ++i)
        w.text("T").count(0).count(i + 1 < count ? 1 : 0);
    return w.bytes;
}

Bytes nestedArrays(int depth)
{
    // A property whose value is an array holding an array holding ... an empty array; the
    // property's value sits one level below the tree.
    Bytes value = Writer().count(2).raw({7}).count(0).bytes; // the innermost, empty array
    for (int i = 1; i < depth; ++i)
    {
        // Each wrap makes an array of one element holding the previous value; its size is the
        // payload plus one byte for the marker.
        Bytes payload = Writer().count(1).bytes;
        payload.insert(payload.end(), value.begin(), value.end());
        value = Writer().count(static_cast<int>(payload.size()) + 1).raw({7}).bytes;
        value.insert(value.end(), payload.begin(), payload.end());
    }

    Writer w;
    // A root "T" with one property named "a", whose value is the nested array, then a child count
    // of 0.
    w.text("T").count(1).text("a");
    w.bytes.insert(w.bytes.end(), value.begin(), value.end());
    w.count(0);
    return w.bytes;
}
} // namespace

TEST(StateBytesCheck, AcceptsWhatTheFrameworkWrites)
{
    CorvathAudioProcessor processor;
    // The state of a default processor must pass.
    EXPECT_TRUE(accepted(stateOf(processor)));

    const auto everything = bytesOf(treeWithEveryValueKind());
    EXPECT_TRUE(accepted(everything));
    // The framework's comparison of two empty binary values passes a null pointer to memcmp, so
    // that property is compared by hand and the rest by the framework.
    auto readBack = treeOf(everything);
    auto written = treeWithEveryValueKind();
    // The read-back tree still holds a binary value for the empty block, of size zero.
    const auto* emptyBinary = readBack["empty binary"].getBinaryData();
    ASSERT_NE(emptyBinary, nullptr);
    EXPECT_EQ(emptyBinary->getSize(), 0u);
    readBack.removeProperty("empty binary", nullptr);
    written.removeProperty("empty binary", nullptr);
    EXPECT_TRUE(readBack.isEquivalentTo(written));
}

TEST(StateBytesCheck, AcceptsRandomTreesTheFrameworkWrites)
{
    // A fixed seed keeps the 200 trees the same from run to run.
    std::mt19937 random(20240611);

    std::function<juce::ValueTree(int)> makeTree = [&](int depth)
    {
        // Types run from T0 to T99; each tree gets up to four properties.
        juce::ValueTree tree(juce::String("T") + juce::String(static_cast<int>(random() % 100)));
        const int numProperties = static_cast<int>(random() % 5);
        for (int i = 0; i < numProperties; ++i)
        {
            const auto name = juce::String("p") + juce::String(i);
            switch (random() % 5)
            {
            case 0:
                tree.setProperty(name, static_cast<int>(random()), nullptr);
                break;
            case 1:
                tree.setProperty(name, static_cast<double>(random()) / 7.0, nullptr);
                break;
            case 2:
                tree.setProperty(name, juce::String::repeatedString("x", static_cast<int>(random() % 300)),
                                 nullptr);
                break;
            case 3:
                tree.setProperty(name, juce::Array<juce::var>{1, juce::Array<juce::var>{2.0}}, nullptr);
                break;
            default:
                // A zeroed block of 0 to 49 bytes, so empty binary values occur too.
                tree.setProperty(name, juce::MemoryBlock(random() % 50, true), nullptr);
                break;
            }
        }
        // Children stop at depth 4; each tree below that gets 0 to 3 of them.
        if (depth < 4)
            for (int i = static_cast<int>(random() % 4); --i >= 0;)
                tree.appendChild(makeTree(depth + 1), nullptr);
        return tree;
    };

    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(accepted(bytesOf(makeTree(0)))) << i;
}

TEST(StateBytesCheck, RejectsEveryCutOfAValidState)
{
    CorvathAudioProcessor processor;
    const auto state = toBytes(stateOf(processor));
    const auto everything = toBytes(bytesOf(treeWithEveryValueKind()));

    // Every prefix, from no bytes up to one byte short of the whole, must be rejected, for both
    // the processor's state and the tree with every value kind.
    for (const auto* full : {&state, &everything})
        for (size_t length = 0; length < full->size(); ++length)
            ASSERT_FALSE(accepted(Bytes(full->begin(), full->begin() + static_cast<long>(length))))
                << "cut at " << length << " of " << full->size();
}

TEST(StateBytesCheck, IgnoresBytesAfterACompleteTreeAsTheReaderDoes)
{
    CorvathAudioProcessor processor;
    auto bytes = toBytes(stateOf(processor));
    // Four extra bytes after a complete root.
    bytes.insert(bytes.end(), {0xff, 0xff, 0xff, 0xff});

    EXPECT_TRUE(accepted(bytes));
}

TEST(StateBytesCheck, RejectsCraftedBytes)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        bool accepted;
    };

    // In the value cases a property's size counts the marker byte plus its payload. For example,
    // "string value" has size 4 for the marker 5 and 'a', 'b', 0, and "int value" has size 5 for
    // the marker 1 and four bytes. Tree nesting is accepted up to maxNestingDepth + 1 trees, the
    // root plus that many descendants. Array nesting is accepted up to maxNestingDepth arrays.
    const Case cases[] = {
        {"no bytes", {}, false},
        {"empty type", Writer().raw({0}).count(0).count(0).bytes, false},
        {"type without its terminator", Writer().raw({'T', 'e', 's'}).bytes, false},
        {"type without counts", Writer().text("T").bytes, false},
        {"smallest tree", Writer().text("T").count(0).count(0).bytes, true},
        {"huge property count", Writer().text("T").count(0x7fffffff).count(0).bytes, false},
        {"negative property count", Writer().text("T").count(-1).count(0).bytes, false},
        {"most negative count", Writer().text("T").raw({0x84, 0x00, 0x00, 0x00, 0x80}).count(0).bytes, false},
        {"count with five size bytes", Writer().text("T").raw({0x05, 1, 0, 0, 0, 0}).count(0).bytes, false},
        {"count cut short", Writer().text("T").raw({0x02, 0x01}).bytes, false},
        {"count of zero written long", Writer().text("T").raw({0x04, 0, 0, 0, 0}).count(0).bytes, true},
        {"huge child count", Writer().text("T").count(0).count(0x7fffffff).bytes, false},
        {"child count one more than there are",
         Writer().text("T").count(0).count(2).text("C").count(0).count(0).bytes, false},
        {"negative child count", Writer().text("T").count(0).count(-3).bytes, false},
        {"child with empty type", Writer().text("T").count(0).count(1).raw({0}).count(0).count(0).bytes,
         false},
        {"property with empty name", Writer().text("T").count(1).raw({0}).count(0).count(0).bytes, false},
        {"name in invalid UTF-8",
         Writer().text("T").count(1).raw({'v', 'a', 0xc0, 'u', 0}).count(0).count(0).bytes, false},
        {"type with an overlong UTF-8 form", Writer().raw({0xc1, 0x81, 0}).count(0).count(0).bytes, false},
        {"type with a UTF-16 surrogate", Writer().raw({0xed, 0xa0, 0x80, 0}).count(0).count(0).bytes, false},
        {"type with a code point above U+10FFFF",
         Writer().raw({0xf4, 0x90, 0x80, 0x80, 0}).count(0).count(0).bytes, false},
        {"type cut inside a UTF-8 sequence", Writer().raw({'T', 0xe2, 0x82, 0}).count(0).count(0).bytes,
         false},
        {"type in UTF-8 of every length",
         Writer().raw({'T', 0xc3, 0xa9, 0xe2, 0x82, 0xac, 0xf0, 0x9f, 0x8e, 0x9a, 0}).count(0).count(0).bytes,
         true},
        {"string value in invalid UTF-8",
         Writer().text("T").count(1).text("p").count(4).raw({5, 0xff, 'b', 0}).count(0).bytes, false},
        {"property name without terminator", Writer().text("T").count(1).raw({'n', 'a'}).bytes, false},
        {"void value", Writer().text("T").count(1).text("p").count(0).count(0).bytes, true},
        {"negative value size",
         Writer().text("T").count(1).text("p").count(-5).raw({1, 0, 0, 0, 0}).count(0).bytes, false},
        {"int value", Writer().text("T").count(1).text("p").count(5).raw({1, 1, 2, 3, 4}).count(0).bytes,
         true},
        {"int value with a wrong size",
         Writer().text("T").count(1).text("p").count(3).raw({1, 1, 2}).count(0).bytes, false},
        {"int value cut short", Writer().text("T").count(1).text("p").count(5).raw({1, 1, 2}).bytes, false},
        {"double value with a wrong size",
         Writer().text("T").count(1).text("p").count(5).raw({4, 0, 0, 0, 0}).count(0).bytes, false},
        {"bool value with payload", Writer().text("T").count(1).text("p").count(2).raw({2, 0}).count(0).bytes,
         false},
        {"unknown value marker", Writer().text("T").count(1).text("p").count(2).raw({42, 0}).count(0).bytes,
         false},
        {"marker zero", Writer().text("T").count(1).text("p").count(1).raw({0}).count(0).bytes, false},
        {"huge string value", Writer().text("T").count(1).text("p").count(0x7fffffff).raw({5, 'a', 0}).bytes,
         false},
        {"string value", Writer().text("T").count(1).text("p").count(4).raw({5, 'a', 'b', 0}).count(0).bytes,
         true},
        {"string value without its terminator",
         Writer().text("T").count(1).text("p").count(3).raw({5, 'a', 'b'}).count(0).bytes, false},
        {"string value with a zero inside",
         Writer().text("T").count(1).text("p").count(4).raw({5, 'a', 0, 0}).count(0).bytes, false},
        {"string value with no bytes at all",
         Writer().text("T").count(1).text("p").count(1).raw({5}).count(0).bytes, false},
        {"string value longer than the bytes",
         Writer().text("T").count(1).text("p").count(10).raw({5, 'a', 'b', 0}).count(0).bytes, false},
        {"huge binary value",
         Writer().text("T").count(1).text("p").count(0x7ffffff0).raw({8}).repeat(1, 64).bytes, false},
        {"binary value", Writer().text("T").count(1).text("p").count(4).raw({8, 1, 2, 3}).count(0).bytes,
         true},
        {"array with a huge element count",
         Writer()
             .text("T")
             .count(1)
             .text("p")
             .count(6)
             .raw({7})
             .raw({0x04, 0xff, 0xff, 0xff, 0x7f})
             .count(0)
             .bytes,
         false},
        {"array whose size disagrees with its elements",
         Writer().text("T").count(1).text("p").count(3).raw({7}).count(2).count(0).count(0).count(0).bytes,
         false},
        {"array of two voids",
         Writer().text("T").count(1).text("p").count(5).raw({7}).count(2).count(0).count(0).count(0).bytes,
         true},
        {"array cut inside an element",
         Writer().text("T").count(1).text("p").count(8).raw({7}).count(1).count(5).raw({1, 1, 2}).bytes,
         false},
        {"deepest nesting of trees", nestedTrees(StateBytesCheck::maxNestingDepth + 1), true},
        {"trees nested too deep", nestedTrees(StateBytesCheck::maxNestingDepth + 2), false},
        {"trees nested far too deep", nestedTrees(100000), false},
        {"deepest nesting of arrays", nestedArrays(StateBytesCheck::maxNestingDepth), true},
        {"arrays nested too deep", nestedArrays(StateBytesCheck::maxNestingDepth + 1), false},
    };

    for (const auto& c : cases)
    {
        // The expected result is stated per case, so one failing case does not hide the rest.
        EXPECT_EQ(accepted(c.bytes), c.accepted) << c.what;

        // Whatever the check accepts, the framework reads as a valid tree.
        if (c.accepted)
        {
            EXPECT_TRUE(juce::ValueTree::readFromData(c.bytes.data(), c.bytes.size()).isValid()) << c.what;
        }
    }
}

TEST(StateBytesCheck, RejectedBytesChangeNothingInTheProcessor)
{
    // knob5 is moved away from its default, so restoring it from the crafted bytes would show.
    CorvathAudioProcessor processor;
    set(processor, "knob5", 4.0f);
    letTreeCatchUp();
    const auto before = stateOf(processor);

    // A tree that starts well and then claims a billion children: the framework alone would try
    // to reserve room for all of them.
    const auto crafted =
        Writer().text("Tessaryl").count(0).count(1000000000).text("PARAM").count(0).count(0).bytes;
    // The crafted tree's type is the same one required in the last test below, so it differs from
    // a real state only in its counts.
    processor.setStateInformation(crafted.data(), static_cast<int>(crafted.size()));

    // Both the whole state and the single parameter must be unchanged.
    EXPECT_EQ(stateOf(processor), before);
    EXPECT_EQ(raw(processor, "knob5"), 4.0f);
}

TEST(StateBytesCheck, TheRootTypeMustMatchExactlyWhenOneIsRequired)
{
    // Writes a tree of the given type with one int property, through the framework's own writer.
    const auto bytesOfRoot = [](const char* type)
    {
        juce::ValueTree tree(type);
        tree.setProperty("a", 1, nullptr);
        juce::MemoryOutputStream out;
        tree.writeToStream(out);
        return out.getMemoryBlock();
    };

    const auto ours = bytesOfRoot("Tessaryl");
    EXPECT_TRUE(StateBytesCheck::isWellFormedTree(ours.getData(), ours.getSize(), "Tessaryl"));

    // A prefix, a longer type, a different case and an empty type must all fail against the root
    // "Tessaryl".
    for (const char* required : {"Tessary", "Tessaryl2", "tessaryl", ""})
        EXPECT_FALSE(StateBytesCheck::isWellFormedTree(ours.getData(), ours.getSize(), required)) << required;

    // An explicit null required type fails, unlike the two-argument call, which accepts this tree.
    EXPECT_FALSE(StateBytesCheck::isWellFormedTree(ours.getData(), ours.getSize(), nullptr));

    const auto longer = bytesOfRoot("TessarylX");
    // A root whose type merely starts with the required one must fail too.
    EXPECT_FALSE(StateBytesCheck::isWellFormedTree(longer.getData(), longer.getSize(), "Tessaryl"));

    // The type check never reads past a damaged tree's end.
    const unsigned char cut[] = {'T', 'e', 's'};
    EXPECT_FALSE(StateBytesCheck::isWellFormedTree(cut, sizeof(cut), "Tessaryl"));
}
