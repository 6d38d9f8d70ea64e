// The VST3's one program as a host reads it through the format's unit interface: the list a
// host's program menu and Steinberg's validator show. JUCE's own hosting lists programs only
// when there is a program-change parameter, which a plug-in with one program does not have, so
// the test asks the component directly.

#include "hosted_test.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace tessaryl::host
{
namespace
{

/** The component of a hosted VST3, reached through the host's extensions. */
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

        Steinberg::Vst::IComponent* component = nullptr;
    };

    Visitor visitor;
    plugin.getExtensions (visitor);
    return visitor.component;
}

juce::String toString (const Steinberg::Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

TEST (Vst3Host, ListsOneProgramNamedUntitled)
{
    using namespace Steinberg;

    PluginHost host;
    juce::String error;
    auto plugin = host.load (Format::vst3, error);
    ASSERT_NE (plugin, nullptr) << error;

    auto* component = componentOf (*plugin);
    ASSERT_NE (component, nullptr);

    Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)), kResultOk);
    ASSERT_NE (units, nullptr);

    EXPECT_EQ (units->getProgramListCount(), 1);

    Vst::ProgramListInfo list{};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultTrue);
    EXPECT_EQ (list.programCount, 1);

    // The root unit names that list as its programs.
    Vst::UnitInfo root{};
    ASSERT_EQ (units->getUnitInfo (0, root), kResultTrue);
    EXPECT_EQ (root.programListId, list.id);

    Vst::String128 name{};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultTrue);
    EXPECT_EQ (toString (name).toStdString(), "Untitled");

    units->release();
}

} // namespace
} // namespace tessaryl::host
