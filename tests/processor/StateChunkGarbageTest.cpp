#include "SlotTestSupport.h"

#include "processor/state/StateXml.h"

using namespace slot_test;

namespace
{
// A processor with both slots filled, B live and dirty, bypass on, shortcuts off.
struct StateChunkGarbage : ::testing::Test
{
    MorvVeltraneAudioProcessor p;

    void SetUp() override
    {
        p.prepareToPlay (48000.0, 512);
        set (p, "inputGain", 2.5f);
        p.getStateSlots().setActivePresetId ("User/One");
        p.getStateSlots().switchToStateB();
        set (p, "fetMix", 60.0f);
        p.getStateSlots().setActivePresetId ("User/Two");
        set (p, "globalMix", 80.0f);
        set (p, "bypassOn", 1.0f);
        p.setUiShortcutsEnabled (false);
        drainMessages();
    }

    // Loads `data` and expects that nothing at all changed: the next save is byte for byte the
    // same, and no change was announced.
    void expectIgnored (const juce::MemoryBlock& data, const juce::String& what)
    {
        drainMessages();
        const auto before = chunkOf (p);
        const auto revision = p.getPresetRevision();
        load (p, data);
        EXPECT_EQ (chunkOf (p), before) << what;
        EXPECT_EQ (p.getPresetRevision(), revision) << what;
        EXPECT_FALSE (p.isChangeBroadcastPending()) << what;
        EXPECT_FALSE (p.getUiShortcutsEnabled()) << what;
        EXPECT_TRUE (bypassOn (p)) << what;
    }

    // Loads a chunk whose damaged parts must be refused: what it validly holds is the current
    // state, so the next save is byte for byte the same.
    void expectSameState (const juce::MemoryBlock& data, const juce::String& what)
    {
        const auto before = chunkOf (p);
        load (p, data);
        EXPECT_EQ (chunkOf (p), before) << what;
        EXPECT_FALSE (p.getUiShortcutsEnabled()) << what;
        EXPECT_TRUE (bypassOn (p)) << what;
    }

    // After any load the processor is in a usable state.
    void expectSane (const juce::String& what)
    {
        for (const auto& [id, v] : snapshot (p))
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << what << " " << id;
        for (int s = 0; s < 2; ++s)
        {
            ASSERT_EQ (p.getStateSlots().getSlotDirtyMask (s) & ~((1 << kNumTrackedParams) - 1), 0) << what;
            if (! p.getStateSlots().isSlotBaselineValid (s))
            {
                ASSERT_FALSE (p.getStateSlots().isSlotDirty (s)) << what;
            }
        }
        ASSERT_TRUE (p.getStateSlots().isSlotBaselineValid (p.getStateSlots().isStateA() ? 0 : 1)) << what;
        ASSERT_EQ (p.getStateSlots().getDirtyTrackingSuppressedUntilMs(), 0u) << what;
        ASSERT_NE (chunkXml (chunkOf (p)), nullptr) << what;
    }
};

juce::MemoryBlock withMagic (juce::uint32 declaredLength, const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) declaredLength);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

TEST_F (StateChunkGarbage, WholeChunksThatAreNotOursChangeNothing)
{
    const auto valid = chunkOf (p);
    juce::Random random (1234);

    for (int n = 0; n < 20; ++n)
    {
        juce::MemoryBlock bytes ((size_t) random.nextInt (4000) + 1);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        expectIgnored (bytes, "random bytes " + juce::String (n));
    }

    // Every truncation of a valid chunk leaves XML that does not close (or nothing at all).
    for (size_t size = 0; size + 2 < valid.getSize(); size += 1 + size / 7)
        expectIgnored (juce::MemoryBlock (valid.getData(), size), "truncated to " + juce::String ((int) size));

    juce::XmlElement other ("OtherPluginState");
    other.setAttribute ("isStateA", 0);
    other.setAttribute ("globalBypassOn", 0);
    expectIgnored (xmlChunk (other), "another root");

    const auto text = chunkXml (valid)->toString (juce::XmlElement::TextFormat().singleLine());
    const struct { juce::uint32 length; juce::String text; const char* what; } framed[] = {
        { 0xffffffff, text, "negative length" },
        { 0, text, "zero length" },
        { 12, text, "length cutting the text" },
        { (juce::uint32) text.getNumBytesAsUTF8(), text.replace ("<VeltraneState", "<!DOCTYPE x [<!ENTITY a \"b\">]><VeltraneState"), "a DTD" },
        { (juce::uint32) text.getNumBytesAsUTF8(), text.replace ("<STATE_A", "<1STATE_A"), "a tag JUCE would not write" },
        { (juce::uint32) text.getNumBytesAsUTF8(), text.replace ("encoding=\"UTF-8\"", "encoding=\"latin-1\""), "another encoding" },
        { (juce::uint32) text.getNumBytesAsUTF8(), juce::String::repeatedString ("<a>", 100000) + text, "deep nesting" },
        { (juce::uint32) text.getNumBytesAsUTF8(), "", "no text" },
    };
    for (const auto& f : framed)
        expectIgnored (withMagic (f.length, f.text), f.what);

    // Bytes that are not UTF-8 inside an otherwise valid chunk.
    auto broken = valid;
    static_cast<char*> (broken.getData())[40] = (char) 0xc3;
    static_cast<char*> (broken.getData())[41] = (char) 0x28;
    expectIgnored (broken, "invalid UTF-8");

    // A declared length beyond the data is cut to the data, as JUCE does: the whole text.
    auto longFrame = withMagic (0x7fffffff, text);
    load (p, longFrame);
    EXPECT_EQ (chunkOf (p), valid);

    expectIgnored ({}, "empty");
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (valid.getData(), -5);
    EXPECT_EQ (chunkOf (p), valid);
}

TEST_F (StateChunkGarbage, HostileBlobTextsKeepTheSlotAsItWas)
{
    const auto original = chunkXml (chunkOf (p));

    // Texts that JUCE's own decoder would trust: a negative count throws, a huge one allocates
    // that much, a count that does not match the characters leaves part of the block unset.
    const juce::String texts[] = {
        "-1.AAAA", "2000000000.A", "4294967295.AAAAAAAA", "99999999999999999999.AAAA",
        "5.AAA", "2.AAAAAAA", "+3.AAAA", "3.AA?A", "3 .AAAA", ".AAAA", "AAAA", "",
        "1000000." + juce::String::repeatedString ("A", 100000),
    };

    for (const auto& text : texts)
        for (auto* element : { "STATE_A", "STATE_B" })
        {
            juce::XmlElement xml (*original);
            setText (*xml.getChildByName (element), text);
            expectSameState (xmlChunk (xml), juce::String (element) + " = " + text.substring (0, 40));
        }

    // The same texts in a slot blob's own binary attributes are refused too.
    for (const auto& text : texts)
    {
        juce::XmlElement xml ("VeltraneParamsV2");
        xml.setAttribute ("base64:blob", text);
        const auto parsed = StateXml::valueTreeFromXml (xml);
        EXPECT_TRUE (parsed.isValid());
        EXPECT_EQ (parsed.getProperty ("base64:blob").toString(), text) << text.substring (0, 40);
    }
}

TEST_F (StateChunkGarbage, DecodedBlobTextsMatchJuceEncoding)
{
    juce::Random random (99);
    for (int size : { 0, 1, 2, 3, 4, 5, 6, 7, 100, 1001 })
    {
        juce::MemoryBlock block ((size_t) size);
        random.fillBitsRandomly (block.getData(), block.getSize());
        juce::MemoryBlock decoded ("stale", 5);
        ASSERT_TRUE (StateXml::decodeBlobText (block.toBase64Encoding(), decoded)) << size;
        ASSERT_EQ (decoded.getSize(), block.getSize());
        if (size > 0)
        {
            EXPECT_EQ (decoded, block) << size;
        }
    }
}

TEST_F (StateChunkGarbage, HugeAndOddFieldsAreBounded)
{
    const auto original = chunkXml (chunkOf (p));

    {
        juce::XmlElement xml (*original);
        xml.getChildByName ("PRESET_META")->setAttribute ("slotAPath", juce::String::repeatedString ("x", 1 << 20));
        xml.getChildByName ("PRESET_META")->setAttribute ("slotBPath", "User/Bad\nName");
        expectSameState (xmlChunk (xml), "unusable preset ids are not taken");
    }
    {
        juce::XmlElement xml (*original);
        xml.getChildByName ("PRESET_META")->setAttribute ("dirtyMaskA", "99999999999999999999");
        xml.getChildByName ("PRESET_META")->setAttribute ("dirtyMaskB", "-1");
        load (p, xmlChunk (xml));
        EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (0), 0) << "not a number it can hold";
        EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (1), 1 << 16) << "the live mask is recomputed";
        expectSane ("odd masks");
    }
    {
        juce::XmlElement xml (*original);
        setText (*xml.getChildByName ("PRESET_META")->getChildByName ("BASELINE_A"),
                 juce::String::repeatedString ("1", 1 << 20) + ",2,3");
        load (p, xmlChunk (xml));
        EXPECT_FALSE (p.getStateSlots().isSlotBaselineValid (0));
        EXPECT_FALSE (p.getStateSlots().isSlotDirty (0));
        expectSane ("huge baseline");
    }
}

// Mutations of a valid chunk: flipped, inserted, deleted and duplicated bytes and digits, with
// the frame's length sometimes repaired so that the parser sees the damaged text. Whatever the
// result, the processor stays usable. Runs under AddressSanitizer in CI, so keep it bounded.
TEST_F (StateChunkGarbage, FuzzedChunksNeverBreakTheProcessor)
{
    const auto valid = chunkOf (p);
    const auto xml = chunkXml (valid);
    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine());
    const std::string base (text.toRawUTF8());
    juce::Random random (20261212);

    const char interesting[] = "<>/=\"'&;#.,-0123456789AZaz \n\t\xc3\xff";
    int accepted = 0;

    for (int n = 0; n < 1500; ++n)
    {
        std::string mutated = base;
        const int edits = 1 + random.nextInt (6);
        for (int e = 0; e < edits && ! mutated.empty(); ++e)
        {
            const auto at = (size_t) random.nextInt ((int) mutated.size());
            switch (random.nextInt (6))
            {
                case 0: mutated[at] = (char) random.nextInt (256); break;
                case 1: mutated[at] = interesting[random.nextInt ((int) sizeof (interesting) - 1)]; break;
                case 2: mutated.insert (at, 1, interesting[random.nextInt ((int) sizeof (interesting) - 1)]); break;
                case 3: mutated.erase (at, (size_t) random.nextInt (20) + 1); break;
                case 4:
                {
                    const auto from = (size_t) random.nextInt ((int) mutated.size());
                    mutated.insert (at, mutated.substr (from, (size_t) random.nextInt (200)));
                    break;
                }
                default:
                    if (std::isdigit ((unsigned char) mutated[at]))
                        mutated.insert (at, std::to_string (random.nextInt64()));
                    break;
            }
        }

        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        const auto repaired = random.nextInt (4) != 0;
        out.writeInt (repaired ? (int) mutated.size() : random.nextInt());
        out.write (mutated.data(), mutated.size());
        out.writeByte (0);

        const auto revision = p.getPresetRevision();
        load (p, out.getMemoryBlock());
        accepted += p.getPresetRevision() != revision ? 1 : 0;
        expectSane ("mutation " + juce::String (n));
        if (HasFatalFailure())
            return;

        if (n % 100 == 99)
        {
            p.getStateSlots().switchToStateA();
            p.getStateSlots().switchToStateB();
            load (p, valid); // back to a known state now and then
        }
    }

    // Many mutations must get past the parser, or the deeper paths go untested.
    EXPECT_GT (accepted, 300);
}
