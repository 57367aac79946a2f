/*
 * Loads intact, partial, damaged and hostile state blobs into the processor and checks the
 * parameters and audio that result. Blobs come from a real save, from trees built here, or from
 * bytes written by hand in the framework's binary tree layout. They enter through the processor's
 * state call, and some also go straight to StateReader so that the tree it builds can be
 * inspected. Input whose exact result does not matter is judged by one shared check for parameters
 * in range and finite sound.
 */
#include "plugin/state/StateReader.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Snapshots follow this order, and one test addresses decay by its position, 1.
const char* const allIds[] = { "material", "decay", "bright", "strike", "inharm", "space", "drive", "volume" };

std::vector<float> plainValues (SorvekProcessor& processor)
{
    std::vector<float> values;
    for (const auto* id : allIds)
        values.push_back (processor.apvts.getRawParameterValue (id)->load());
    return values;
}

juce::MemoryBlock treeBlob (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    // Trims the block to the bytes actually written before it is returned.
    stream.flush();
    return block;
}

// Builds the same shape the processor saves: a root with one PARAM child per entry, holding id and
// value. Entries stay in order and duplicates are kept, which the duplicate test relies on.
juce::ValueTree paramTree (std::initializer_list<std::pair<const char*, juce::var>> values, const char* rootType = "PARAMETERS")
{
    juce::ValueTree root (rootType);
    for (const auto& [id, value] : values)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", value, nullptr);
        root.appendChild (child, nullptr);
    }
    return root;
}

// Every parameter finite and inside its range, and a played note renders finite audio.
void expectSane (SorvekProcessor& processor, const std::string& what)
{
    for (const auto* id : allIds)
    {
        const auto& range = processor.apvts.getParameterRange (id);
        const float value = processor.apvts.getRawParameterValue (id)->load();
        // A failed ASSERT leaves only this helper, not the calling test, so a loop around it goes
        // on to its next input.
        ASSERT_TRUE (std::isfinite (value)) << what << ": " << id;
        ASSERT_GE (value, range.start) << what << ": " << id;
        ASSERT_LE (value, range.end) << what << ": " << id;
    }

    processor.prepareToPlay (48000.0, 256);
    for (int b = 0; b < 3; ++b)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // One note in the first block; the two blocks after it check the sound as it rings on.
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << what;
    }
}
}

TEST (State, BlobIsTheParameterTreeInTheFrameworksBinaryFormat)
{
    SorvekProcessor processor;
    const auto block = savedState (processor);
    // Ten letters and the terminating zero make 11 bytes; the size check keeps the comparison
    // below inside the block.
    ASSERT_GT (block.getSize(), 11u);
    EXPECT_EQ (std::memcmp (block.getData(), "PARAMETERS\0", 11), 0);

    const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());
    EXPECT_EQ (tree.getNumChildren(), 8);
    EXPECT_EQ (tree.getChildWithProperty ("id", "volume").getProperty ("value"), juce::var (-8.0));

    // Saving overwrites the destination rather than appending to it.
    juce::MemoryBlock reused;
    reused.append ("junk", 4);
    processor.getStateInformation (reused);
    // Comparing whole blocks catches leftover bytes at the front as well as at the end.
    EXPECT_EQ (reused, block);
}

TEST (State, RoundTripReproducesAllValuesAndLeavesTheProgramAlone)
{
    ProcessorRig source;
    // A program with two edits on top, so the saved values match neither the defaults nor a plain
    // program.
    source.processor.setCurrentProgram (5);
    source.setParameter ("space", 0.9f);
    source.setParameter ("volume", -21.7f);

    ProcessorRig target;
    target.processor.setCurrentProgram (2);
    loadState (target.processor, savedState (source.processor));

    EXPECT_EQ (plainValues (target.processor), plainValues (source.processor));
    // The program index is not restored: the values now come from the source, yet the target still
    // reports 2.
    EXPECT_EQ (target.processor.getCurrentProgram(), 2);
}

TEST (State, ATreeNamingOneParameterChangesOnlyThatOne)
{
    ProcessorRig rig;
    rig.setParameter ("drive", 0.6f);
    auto expected = plainValues (rig.processor);
    // Position 1 is decay in allIds; the rest, including the edited drive, must stay as they were.
    expected[1] = 0.25f;

    loadState (rig.processor, treeBlob (paramTree ({ { "decay", 0.25 } })));
    EXPECT_EQ (plainValues (rig.processor), expected);

    // A named parameter without a value goes back to its default.
    auto noValue = paramTree ({});
    noValue.appendChild (juce::ValueTree ("PARAM", { { "id", "drive" } }), nullptr);
    loadState (rig.processor, treeBlob (noValue));
    EXPECT_FLOAT_EQ (rig.processor.apvts.getRawParameterValue ("drive")->load(), 0.1f);
    // Not named in the second tree, so it keeps the 0.25 from the first load. Being absent and
    // being named without a value are different cases.
    EXPECT_FLOAT_EQ (rig.processor.apvts.getRawParameterValue ("decay")->load(), 0.25f);
}

TEST (State, EmptyOrUnparseableBlobsChangeNothing)
{
    ProcessorRig rig;
    rig.setParameter ("bright", 0.8f);
    const auto before = plainValues (rig.processor);

    rig.processor.setStateInformation (nullptr, 0);
    // A null pointer with a nonzero size must be turned away without reading from it.
    rig.processor.setStateInformation (nullptr, 100);
    rig.processor.setStateInformation ("", 0);
    // The leading zero byte reads as an empty type name, which gives no valid tree.
    const char emptyType[] = { 0, 1, 2, 3 };
    rig.processor.setStateInformation (emptyType, 4);
    // A negative size must not be taken for an unsigned one, where -5 would become a huge length.
    rig.processor.setStateInformation ("PARAMETERS", -5);

    EXPECT_EQ (plainValues (rig.processor), before);
}

TEST (State, ValuesOfEveryKindLandInRangeOrKeepTheCurrentValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* name;
        juce::var value;
        float expectedDecay;
    };
    // Finite numbers are clamped to 0 to 1, while those that are not finite as a float leave decay
    // alone. The largest float is about 3.4e38, so 1.0e30 still clamps to 1 but 1.0e300 counts as
    // too large. The text "1e999" exceeds even a double and is treated like infinity.
    const Case cases[] = {
        { "NaN keeps the current value", nan, 0.7f },
        { "infinity keeps the current value", inf, 0.7f },
        { "minus infinity keeps the current value", -inf, 0.7f },
        { "a double too large for a float keeps the current value", 1.0e300, 0.7f },
        { "huge but finite clamps", 1.0e30, 1.0f },
        { "negative clamps", -5.0, 0.0f },
        { "numeric text is read", "0.25", 0.25f },
        { "other text reads as zero", "bell", 0.0f },
        { "text spelling infinity keeps the current value", "1e999", 0.7f },
        { "integer", 1, 1.0f },
        { "boolean", true, 1.0f },
        { "array", juce::Array<juce::var> { 0.5, 0.6 }, 0.0f },
    };

    for (const auto& c : cases)
    {
        ProcessorRig rig;
        // 0.7 differs from the default of 0.5, so keeping the current value cannot be confused
        // with a reset.
        rig.setParameter ("decay", 0.7f);
        loadState (rig.processor, treeBlob (paramTree ({ { "decay", c.value } })));
        EXPECT_NEAR (rig.processor.apvts.getRawParameterValue ("decay")->load(), c.expectedDecay, 1.0e-6f) << c.name;
        expectSane (rig.processor, c.name);
    }
}

TEST (State, DuplicateUnknownAndForeignTreesStaySane)
{
    {
        ProcessorRig rig;
        // Entries are applied in order, so 0.9 replaces 0.1, and the unknown and the empty id must
        // do no harm.
        loadState (rig.processor,
                   treeBlob (paramTree ({ { "decay", 0.1 }, { "decay", 0.9 }, { "nonsense", 5.0 }, { "", 1.0 } })));
        EXPECT_FLOAT_EQ (rig.processor.apvts.getRawParameterValue ("decay")->load(), 0.9f) << "the last duplicate wins";
        expectSane (rig.processor, "duplicates");
    }
    {
        ProcessorRig rig;
        // The parameters are read whatever the root is called, so volume still arrives.
        loadState (rig.processor, treeBlob (paramTree ({ { "volume", -30.0 } }, "SOMETHING_ELSE")));
        EXPECT_FLOAT_EQ (rig.processor.apvts.getRawParameterValue ("volume")->load(), -30.0f);
        expectSane (rig.processor, "another root type");

        // Later saves and restores still work.
        ProcessorRig other;
        loadState (other.processor, savedState (rig.processor));
        EXPECT_EQ (plainValues (other.processor), plainValues (rig.processor));
    }
}

TEST (State, EveryTruncationOfAValidBlobIsSafe)
{
    ProcessorRig source;
    source.processor.setCurrentProgram (7);
    const auto block = savedState (source.processor);

    // Runs from no bytes up to and including the whole blob, with a fresh rig each time so that no
    // earlier load can mask a fault.
    for (size_t length = 0; length <= block.getSize(); ++length)
    {
        ProcessorRig rig;
        rig.processor.setStateInformation (block.getData(), (int) length);
        expectSane (rig.processor, "length " + std::to_string (length));

        // Truncated blobs read exactly as the framework's own reader reads them.
        const auto ours = StateReader::read (block.getData(), length);
        const auto framework = juce::ValueTree::readFromData (block.getData(), length);
        // isEquivalentTo compares content; the equality operator would ask whether both refer to
        // the same tree object.
        ASSERT_TRUE (ours.isEquivalentTo (framework)) << length;
    }
}

TEST (State, RandomAndHostileBytesAreSafe)
{
    // A fixed seed, so the round number in a failure message is enough to reproduce it.
    std::mt19937 random (99);
    for (int round = 0; round < 200; ++round)
    {
        std::vector<char> bytes ((size_t) (random() % 300));
        for (auto& b : bytes)
            b = (char) random();
        // Every other round gets a valid type name, so that its random bytes are read as counts,
        // properties and children and not as a name.
        if (round % 2 == 0 && bytes.size() > 11)
            std::memcpy (bytes.data(), "PARAMETERS\0", 11);

        ProcessorRig rig;
        rig.processor.setStateInformation (bytes.data(), (int) bytes.size());
        expectSane (rig.processor, "round " + std::to_string (round));
    }
}

TEST (State, ClaimedCountsAndNestingBeyondTheBlobAreCutShort)
{
    // Lets each case write raw fields in the order the reader expects: type name, property count,
    // properties, child count, children. A property is its name, the size of its value, a type
    // byte and the data.
    const auto blob = [] (const std::function<void (juce::MemoryOutputStream&)>& write)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        write (out);
        out.flush();
        return block;
    };

    const juce::MemoryBlock hostile[] = {
        // Two billion properties, then two billion children, in a few bytes.
        blob (
            [] (auto& out)
            {
                out.writeString ("PARAMETERS");
                out.writeCompressedInt (0x7fffffff);
            }),
        blob (
            [] (auto& out)
            {
                out.writeString ("PARAMETERS");
                out.writeCompressedInt (0);
                out.writeCompressedInt (0x7fffffff);
            }),
        // A binary value claiming two gigabytes.
        blob (
            [] (auto& out)
            {
                out.writeString ("P");
                out.writeCompressedInt (1);
                out.writeString ("value");
                // The size is claimed here, but the data ends right after the type byte. Reserving
                // memory on the strength of the claim would ask for two gigabytes.
                out.writeCompressedInt (0x7fffffff);
                out.writeByte (8);
            }),
        // An array of two billion elements.
        blob (
            [] (auto& out)
            {
                out.writeString ("P");
                out.writeCompressedInt (1);
                out.writeString ("v");
                out.writeCompressedInt (5);
                out.writeByte (7);
                out.writeCompressedInt (0x7fffffff);
            }),
        // Children nested a hundred thousand deep.
        blob (
            [] (auto& out)
            {
                // Each level is a type name, no properties and one child, and the next level is
                // that child. A reader that recursed without a limit could exhaust the stack.
                for (int i = 0; i < 100000; ++i)
                {
                    out.writeString ("T");
                    out.writeCompressedInt (0);
                    out.writeCompressedInt (1);
                }
            }),
        // Arrays nested a hundred thousand deep.
        blob (
            [] (auto& out)
            {
                out.writeString ("P");
                out.writeCompressedInt (1);
                out.writeString ("v");
                // The same idea inside a single value: each array holds one element, which is
                // again an array, so limiting tree depth alone would not stop it.
                for (int i = 0; i < 100000; ++i)
                {
                    out.writeCompressedInt (5);
                    out.writeByte (7);
                    out.writeCompressedInt (1);
                }
            }),
    };

    for (size_t i = 0; i < std::size (hostile); ++i)
    {
        ProcessorRig rig;
        loadState (rig.processor, hostile[i]);
        expectSane (rig.processor, "hostile blob " + std::to_string (i));
    }

    // Index 4 is the blob with nested children, so the order of the array above matters.
    const auto deep = StateReader::read (hostile[4].getData(), hostile[4].getSize());
    int depth = 0;
    // Counts the steps from the root down through first children, which shows that the nesting is
    // cut off and not merely survived.
    for (auto node = deep; node.getNumChildren() > 0; node = node.getChild (0))
        ++depth;
    EXPECT_LE (depth, 32);
}

TEST (State, TextThatIsNotUTF8EndsTheDataSoSavesReadBack)
{
    // Writes a text property on the root and, after it, a child that sets decay to 0.25. If
    // reading stops at the text, that child disappears too, which is how the test sees where the
    // data ended.
    const auto blob = [] (const char* valueBytes, size_t valueSize)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeString ("PARAMETERS");
        out.writeCompressedInt (1);
        out.writeString ("note");
        // The size covers the type byte as well as the text with its terminating zero, so the six
        // bytes of the valid text are announced as 7.
        out.writeCompressedInt ((int) valueSize + 1);
        out.writeByte (5); // a text value
        out.write (valueBytes, valueSize);
        out.writeCompressedInt (1);
        out.writeString ("PARAM");
        out.writeCompressedInt (2);
        out.writeString ("id");
        juce::var ("decay").writeToStream (out);
        out.writeString ("value");
        juce::var (0.25).writeToStream (out);
        // The PARAM child has no children of its own.
        out.writeCompressedInt (0);
        out.flush();
        return block;
    };

    // 0xc3 0xa9 is one complete two-byte character. In the next text 0xeb and 0xf0 each open a
    // longer character but no continuation byte follows, and in the last 0x80 is a continuation
    // byte with nothing before it.
    const char valid[] = "caf\xc3\xa9";
    const char overlong[] = "ma\xeb\xeb\xf0";
    const char strayContinuation[] = "\x80oops";

    const auto good = StateReader::read (blob (valid, sizeof (valid)).getData(), blob (valid, sizeof (valid)).getSize());
    EXPECT_EQ (good["note"].toString(), juce::String (juce::CharPointer_UTF8 (valid)));
    EXPECT_EQ (good.getNumChildren(), 1);

    for (const auto* bad : { overlong, strayContinuation })
    {
        // The added 1 takes in the terminating zero, as sizeof does for the valid text.
        const auto data = blob (bad, std::strlen (bad) + 1);
        const auto tree = StateReader::read (data.getData(), data.getSize());
        // The root itself survives, but the bad property and everything after it are dropped.
        EXPECT_TRUE (tree.isValid());
        EXPECT_FALSE (tree.hasProperty ("note"));
        EXPECT_EQ (tree.getNumChildren(), 0);

        // Whatever is restored saves to a blob the framework reads and writes back unchanged.
        ProcessorRig rig;
        loadState (rig.processor, data);
        const auto resaved = savedState (rig.processor);
        juce::MemoryBlock again;
        {
            // The inner scope ends the stream before the comparison, so the block has its final
            // size by then.
            juce::MemoryOutputStream out (again, false);
            juce::ValueTree::readFromData (resaved.getData(), resaved.getSize()).writeToStream (out);
        }
        // Text that the framework altered while reading would come back as different bytes here.
        EXPECT_EQ (again, resaved);
    }
}
