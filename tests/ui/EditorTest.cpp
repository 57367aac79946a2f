/*
 * Opens the plugin's editor on a real processor and checks its layout, colours, painting and
 * controls, and how the two keep in step. Controls are reached by child index, so the order in
 * which the editor adds its children matters to nearly all of these tests. What a control does to
 * the processor is checked at once, while a change made in the processor under an open editor is
 * given time in the message loop before the editor is looked at.
 */
#include "BuildPaths.h"
#include "plugin/editor/PluginEditor.h"
#include "plugin/presets/PresetLibrary.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/ProcessorRig.h"
#include "support/Screenshots.h"
#include "support/TemporaryUser.h"
#include "ui/LabeledCombo.h"
#include "ui/LabeledKnob.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
// Children in the order the editor adds them.
constexpr int presetBoxIndex = 8;
constexpr int meterIndex = 9;
constexpr int keyboardIndex = 10;
// The layout test checks this child and those after it against the ones before it, so a control's
// place in this order decides which side of that comparison it is on.
constexpr int settingsIndex = 11;
constexpr int tuningNameIndex = 12;
constexpr int tuningProblemIndex = 13;
constexpr int previousPresetIndex = 14;
constexpr int nextPresetIndex = 15;

// The caller owns the editor, which must go before its processor: declare the processor first.
// While an editor is open, createEditorIfNeeded returns that same one, so a second call would give
// it two owners.
std::unique_ptr<juce::AudioProcessorEditor> openEditor (SorvekProcessor& processor)
{
    return std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded());
}

// The cast to a reference throws std::bad_cast if another kind of child has this index, so a
// changed order fails the test instead of reading the wrong control.
juce::ComboBox& presetBoxOf (juce::Component& editor)
{
    return dynamic_cast<juce::ComboBox&> (*editor.getChildComponent (presetBoxIndex));
}

juce::MidiKeyboardComponent& keyboardOf (juce::Component& editor)
{
    return dynamic_cast<juce::MidiKeyboardComponent&> (*editor.getChildComponent (keyboardIndex));
}

// Normalised values in the processor's own order, so that two snapshots can be compared with ==.
std::vector<float> parameterValues (SorvekProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}

// Calls the component's mouse handler directly with a hand-made left-button event; `where` is in
// the component's own coordinates. A press needs a second call with `down` false to let go again.
void click (juce::Component& component, juce::Point<float> where, bool down)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (source, where, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                  &component, now, where, now, 1, false);
    if (down)
        component.mouseDown (event);
    else
        component.mouseUp (event);
}
}

TEST (Editor, LayoutAtItsOwnSize)
{
    SorvekProcessor processor;
    const auto editor = openEditor (processor);
    ASSERT_NE (dynamic_cast<SorvekEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 720, 400));
    // The eight controls, indices 0 to 7, and the eight children named above, 8 to 15. It is an
    // ASSERT because the lookups by index below would otherwise meet null pointers.
    ASSERT_EQ (editor->getNumChildComponents(), 16);

    EXPECT_EQ (editor->getChildComponent (presetBoxIndex)->getBounds(), juce::Rectangle<int> (546, 32, 152, 28));
    EXPECT_EQ (editor->getChildComponent (meterIndex)->getBounds(), juce::Rectangle<int> (486, 24, 52, 44));
    EXPECT_EQ (editor->getChildComponent (keyboardIndex)->getBounds(), juce::Rectangle<int> (18, 314, 684, 62));

    // The tuning's button and name in the header's free space, its message line in
    // the grid's free corner: clear of the title block and of every control.
    EXPECT_EQ (editor->getChildComponent (settingsIndex)->getBounds(), juce::Rectangle<int> (453, 34, 24, 24));
    EXPECT_EQ (editor->getChildComponent (tuningNameIndex)->getBounds(), juce::Rectangle<int> (268, 34, 180, 24));
    EXPECT_EQ (editor->getChildComponent (tuningProblemIndex)->getBounds(), juce::Rectangle<int> (110, 286, 592, 20));
    // The preset arrows under the selector's right end, above the grid.
    EXPECT_EQ (editor->getChildComponent (previousPresetIndex)->getBounds(), juce::Rectangle<int> (658, 63, 20, 15));
    // The arrows touch: 658 + 20 = 678. The pair ends at 698, as the selector does (546 + 152),
    // and lies between the selector's bottom at 60 and the grid's top at 80.
    EXPECT_EQ (editor->getChildComponent (nextPresetIndex)->getBounds(), juce::Rectangle<int> (678, 63, 20, 15));
    // Sharing an edge does not count as intersecting. The message line, for example, starts at x =
    // 110, past the last control's right edge at 18 + 86 = 104, and ends at y = 306, above the
    // keyboard at 314.
    for (const int added : { settingsIndex, tuningNameIndex, tuningProblemIndex, previousPresetIndex, nextPresetIndex })
        for (int i = 0; i < settingsIndex; ++i)
            EXPECT_FALSE (editor->getChildComponent (added)->getBounds().intersects (editor->getChildComponent (i)->getBounds()))
                << added << " overlaps " << i;

    const char* captions[] = { "MATERIAL", "DECAY", "BRIGHT", "STRIKE", "INHARM", "SPACE", "DRIVE", "VOLUME" };
    for (int i = 0; i < 8; ++i)
    {
        auto* control = editor->getChildComponent (i);
        // Seven cells of 86 by 90 in the first row, the last from 18 + 86 * 6 = 534 to 620; the
        // eighth wraps to the left edge, one cell height down at 80 + 90 = 170.
        const auto expected = i < 7 ? juce::Rectangle<int> (18 + 86 * i, 80, 86, 90) : juce::Rectangle<int> (18, 170, 86, 90);
        EXPECT_EQ (control->getBounds(), expected) << captions[i];

        if (i == 0)
        {
            auto* combo = dynamic_cast<LabeledCombo*> (control);
            ASSERT_NE (combo, nullptr);
            EXPECT_EQ (combo->label.getText(), captions[i]);
        }
        else
        {
            auto* knob = dynamic_cast<qel::ui::LabeledKnob*> (control);
            ASSERT_NE (knob, nullptr);
            EXPECT_EQ (knob->label.getText(), captions[i]);
        }
    }

    auto& keyboard = keyboardOf (*editor);
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 36);
    EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), 20.0f);
    EXPECT_EQ (keyboard.getOrientation(), juce::MidiKeyboardComponent::horizontalKeyboard);
}

TEST (Editor, EveryChildTakesTheThemeColours)
{
    SorvekProcessor processor;
    const auto editor = openEditor (processor);

    for (int i = 1; i < 8; ++i)
    {
        auto& knob = dynamic_cast<qel::ui::LabeledKnob&> (*editor->getChildComponent (i));
        // The slider creates its value box itself, as a child label, so it has to be looked for by
        // type.
        juce::Label* valueBox = nullptr;
        for (auto* child : knob.slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                valueBox = label;

        ASSERT_NE (valueBox, nullptr);
        // An ARGB value of 0 is fully transparent: no outline is drawn.
        EXPECT_EQ (valueBox->findColour (juce::Label::outlineColourId).getARGB(), 0u) << i;
        EXPECT_EQ (valueBox->findColour (juce::Label::textColourId), qel::ui::theme().text) << i;
        EXPECT_EQ (knob.label.findColour (juce::Label::textColourId), qel::ui::theme().textDim) << i;
    }
}

TEST (Editor, OpeningChangesNothingAndShowsTheCurrentProgram)
{
    SorvekProcessor processor;
    const auto before = parameterValues (processor);
    {
        const auto editor = openEditor (processor);
        // The programs first, then the library.
        EXPECT_EQ (presetBoxOf (*editor).getText(), "Church Bell");
        EXPECT_EQ (presetBoxOf (*editor).getNumItems(), 8 + (int) PresetLibrary::all().size());
        for (int program = 0; program < 8; ++program)
            EXPECT_EQ (presetBoxOf (*editor).getItemText (program), processor.getProgramName (program));
        // Item ids start at 1, since a ComboBox takes 0 to mean that nothing is selected. Program
        // 7 therefore has id 8, and the item at index 8 is the first from the library.
        EXPECT_EQ (presetBoxOf (*editor).getItemId (7), 8);
        EXPECT_EQ (presetBoxOf (*editor).getItemId (8), PresetPanel::firstEntryItem);
    }
    // Compared once the editor is gone, so closing it may not change a parameter either.
    EXPECT_EQ (parameterValues (processor), before);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    processor.setCurrentProgram (5);
    // Opened after the program was set, so the box has to read the current program while the
    // editor is being built; no messages are pumped here.
    const auto editor = openEditor (processor);
    EXPECT_EQ (presetBoxOf (*editor).getText(), "Gamelan");

    // A program the host chooses while the window is open shows there too.
    processor.setCurrentProgram (3);
    pumpMessages (150);
    EXPECT_EQ (presetBoxOf (*editor).getText(), "Hand Drum");
}

TEST (Editor, PickingAPresetAppliesItAndTheControlsFollow)
{
    SorvekProcessor processor;
    const auto editor = openEditor (processor);
    auto& presets = presetBoxOf (*editor);

    // Id 2 is program 1. The synchronous notification runs the box's listeners inside this call,
    // so the results can be read straight away.
    presets.setSelectedId (2, juce::sendNotificationSync); // "Marimba"
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_EQ (dynamic_cast<LabeledCombo&> (*editor->getChildComponent (0)).box.getText(), "Bar");
    EXPECT_DOUBLE_EQ (dynamic_cast<qel::ui::LabeledKnob&> (*editor->getChildComponent (1)).slider.getValue(), 0.25);

    const auto before = parameterValues (processor);
    // Id 0 clears the selection. That is no choice of a program, so neither the program nor a
    // parameter may move.
    presets.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_EQ (parameterValues (processor), before);
}

TEST (Editor, PaintsBackgroundGlowAndHeader)
{
    SorvekProcessor processor;
    const auto editor = openEditor (processor);
    // At a scale of 1, image pixels and editor coordinates are the same.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    EXPECT_EQ (image.getPixelAt (1, 398), qel::ui::theme().background); // beyond the glow
    EXPECT_GT (image.getPixelAt (360, 300).getGreen(), 0x0c);           // inside the glow

    // Text edges are blended with the background, so one pixel close to the colour is enough. This
    // shows that something was painted there in that colour, not which letters. The right and
    // bottom edges are exclusive: { 20, 16, 60, 14 } covers x from 20 to 79 and y from 16 to 29.
    const auto regionHas = [&image] (juce::Rectangle<int> area, juce::Colour colour)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isNear (image.getPixelAt (x, y), colour, 12))
                    return true;
        return false;
    };
    EXPECT_TRUE (regionHas ({ 20, 16, 60, 14 }, qel::ui::theme().accent));     // "QEL"
    EXPECT_TRUE (regionHas ({ 20, 28, 380, 30 }, qel::ui::theme().text));      // "SORVEK"
    EXPECT_TRUE (regionHas ({ 20, 58, 380, 16 }, qel::ui::theme().textFaint)); // tagline
}

TEST (Editor, ClickingAKeySoundsInTheNextBlock)
{
    ProcessorRig rig;
    const auto editor = openEditor (rig.processor);
    auto& keyboard = keyboardOf (*editor);
    // Hosts put the editor in a window; clicks are hit-tested against it.
    editor->addToDesktop (0);
    editor->setVisible (true);

    // One block passes without a note, so the press has to be heard in the very next one.
    rig.processBlock();
    const auto key = keyboard.getRectangleForKey (60);
    // Five pixels above the key's lower edge, where no black key lies over the white key 60.
    click (keyboard, key.getCentre().withY (key.getBottom() - 5.0f), true);
    // The keyboard on screen and the processor share this state: the press sets the note here, and
    // the next processBlock makes it sound.
    EXPECT_TRUE (rig.processor.keyboardState.isNoteOn (1, 60));

    const auto block = rig.processBlock();
    EXPECT_GT (block.getMagnitude (0, rig.blockSize), 0.01f);
    EXPECT_EQ (rig.activeVoices(), 1);
    click (keyboard, key.getCentre(), false);
    EXPECT_FALSE (rig.processor.keyboardState.isNoteOn (1, 60));
    editor->removeFromDesktop();
}

TEST (Editor, OpeningAndClosingOftenLeavesNothingBehind)
{
    ProcessorRig rig;
    for (int i = 0; i < 100; ++i)
    {
        auto editor = openEditor (rig.processor);
        ASSERT_EQ (rig.processor.getActiveEditor(), editor.get());
        editor.reset();
        // A pointer left behind here would be handed out by the next openEditor as if that editor
        // still existed.
        ASSERT_EQ (rig.processor.getActiveEditor(), nullptr);
    }

    // A stale keyboard listener would be called here (AddressSanitizer runs catch it).
    rig.processor.keyboardState.noteOn (1, 64, 1.0f);
    rig.processor.keyboardState.noteOff (1, 64, 0.0f);
    // The key went down and up before a block ran, yet the block must hold sound: a note shorter
    // than a block may not get lost.
    EXPECT_GT (rig.processBlock().getMagnitude (0, rig.blockSize), 0.0f);
}

TEST (Editor, WhatItKeepsBetweenFramesGivesThePixelsDrawingAfreshWould)
{
    // The editor inside a window's content, as a host wrapper holds it: painting
    // the content goes through what the editor keeps. Each frame must equal an
    // editor of the same settings drawn with nothing kept, also after a knob moved
    // and a program changed (which repaint only what they change), and zoomed,
    // where what it keeps has the window's pixels.
    const TemporaryUser user;
    for (const int zoom : { 100, 150 })
    {
        ProcessorRig rig;
        auto editor = openEditor (rig.processor);
        // Zooms through the settings panel's callback. The editor that drawnAfresh opens is not
        // told the zoom, yet sameImages requires it to have the same size.
        dynamic_cast<SorvekEditor&> (*editor).settingsPanel().onZoom (zoom);
        juce::Component content;
        content.setSize (editor->getWidth(), editor->getHeight());
        content.addAndMakeVisible (*editor);

        // The snapshot is taken of the content because JUCE paints a snapshot's own component
        // directly and goes through the cached image just for the children. A snapshot of the
        // editor itself would bypass what is being tested.
        const auto frame = [&] { return content.createComponentSnapshot (content.getLocalBounds(), false); };
        const auto drawnAfresh = [&]
        {
            // A second processor, because the first would return the editor it already has open.
            SorvekProcessor fresh;
            // The program comes before the state, since choosing a program sets parameters: the
            // other way round, its values would replace a knob moved since, such as the decay of
            // 0.123.
            fresh.setCurrentProgram (rig.processor.getCurrentProgram());
            juce::MemoryBlock state;
            rig.processor.getStateInformation (state);
            fresh.setStateInformation (state.getData(), (int) state.getSize());
            auto other = openEditor (fresh);
            other->setCachedComponentImage (nullptr);
            return other->createComponentSnapshot (other->getLocalBounds(), false);
        };
        // Exact equality, without tolerance. The sizes are compared first so that the loops cover
        // both images, and the first differing pixel is reported by its position.
        const auto sameImages = [] (const juce::Image& a, const juce::Image& b)
        {
            if (a.getBounds() != b.getBounds())
                return ::testing::AssertionFailure()
                       << "sizes " << a.getBounds().toString() << " and " << b.getBounds().toString();
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return ::testing::AssertionFailure() << "pixel " << x << ", " << y;
            return ::testing::AssertionSuccess();
        };

        EXPECT_TRUE (sameImages (frame(), drawnAfresh())) << zoom << " %";

        rig.setParameter ("decay", 0.123f);
        // Gives the knob time to follow the parameter and ask for its repaint before the frame is
        // taken.
        pumpMessages (100);
        EXPECT_TRUE (sameImages (frame(), drawnAfresh())) << "after a knob moved, " << zoom << " %";

        rig.processor.setCurrentProgram (7);
        pumpMessages (100);
        EXPECT_TRUE (sameImages (frame(), drawnAfresh())) << "after a program change, " << zoom << " %";
        // The content never owned the editor; the unique_ptr still does.
        content.removeChildComponent (editor.get());
    }
}

TEST (Editor, EveryMaterialProgramAndValueFitsItsBoxWithoutBeingCut)
{
    // The text of a box is cut with an ellipsis when, in the font it is drawn with,
    // it is wider than the box's text area even at the narrowest horizontal scale
    // the box allows.
    ProcessorRig rig;
    auto editor = openEditor (rig.processor);
    auto& lookAndFeel = editor->getLookAndFeel();

    // With `whole` the text must fit unsqueezed. Otherwise the label's own minimum scale counts if
    // it has set one, and JUCE's default if not. A text 100 wide in an area of 80, for example,
    // fits at a scale of 0.75 but not at 1.
    const auto fits = [&lookAndFeel] (juce::Label& label, const juce::String& text, bool whole = false)
    {
        const auto font = lookAndFeel.getLabelFont (label);
        // Text is drawn inside the label's border, so the border's width is not available to it.
        const auto area = lookAndFeel.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        const auto width = juce::GlyphArrangement::getStringWidth (font, text);
        const auto scale = whole                                      ? 1.0f
                           : label.getMinimumHorizontalScale() > 0.0f ? label.getMinimumHorizontalScale()
                                                                      : juce::Font::getDefaultMinimumHorizontalScaleFactor();
        return ::testing::AssertionResult (width * scale <= (float) area.getWidth())
               << "\"" << text << "\" is " << width << " wide, the box " << area.getWidth() << " at a scale of " << scale;
    };
    // Combo boxes and sliders both show their text in a child label. It returns a reference, so a
    // box without one throws, which fails the test.
    const auto labelOf = [] (juce::Component& box) -> juce::Label&
    {
        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;
        throw std::runtime_error ("no label");
    };

    auto& material = dynamic_cast<LabeledCombo&> (*editor->getChildComponent (0)).box;
    for (int item = 0; item < material.getNumItems(); ++item)
    {
        material.setSelectedItemIndex (item, juce::sendNotificationSync);
        // Not squeezed either: each name reads as the others do.
        EXPECT_TRUE (fits (labelOf (material), material.getItemText (item), true));
    }

    auto& programs = presetBoxOf (*editor);
    // Measured without being selected, so no preset is applied along the way.
    for (int item = 0; item < programs.getNumItems(); ++item)
        EXPECT_TRUE (fits (labelOf (programs), programs.getItemText (item)));

    for (int index = 1; index < 8; ++index)
    {
        auto& knob = dynamic_cast<qel::ui::LabeledKnob&> (*editor->getChildComponent (index));
        // The slider formats the two ends of its range itself, so a suffix counts towards the
        // width.
        for (const auto value : { knob.slider.getMinimum(), knob.slider.getMaximum() })
            EXPECT_TRUE (fits (labelOf (knob.slider), knob.slider.getTextFromValue (value)));
    }
}

TEST (Editor, TheHeaderNamesATuningAndABadFileGetsAOneLineMessage)
{
    SorvekProcessor processor;
    const auto editor = openEditor (processor);
    auto& sorvek = dynamic_cast<SorvekEditor&> (*editor);
    const auto& name = dynamic_cast<juce::Label&> (*editor->getChildComponent (tuningNameIndex));
    const auto& problem = dynamic_cast<juce::Label&> (*editor->getChildComponent (tuningProblemIndex));
    EXPECT_EQ (name.getText(), "");
    EXPECT_FALSE (problem.isVisible());

    // TemporaryFile puts these names after a random part of its own, so the expectations below ask
    // the file for its name.
    const juce::TemporaryFile scale ("slendro.scl"), broken ("broken.scl");
    scale.getFile().replaceWithText ("five steps\n5\n240.\n480.\n720.\n960.\n2/1\n");
    broken.getFile().replaceWithText ("three steps\n3\n400.0\n3/0\n2/1\n");

    sorvek.settingsPanel().loadFile (scale.getFile(), SettingsMenu::Request::scaleFile);
    EXPECT_EQ (name.getText(), scale.getFile().getFileNameWithoutExtension());
    EXPECT_FALSE (problem.isVisible());

    // A file that does not parse changes nothing and says what is wrong, and where.
    const auto before = processor.settings.current();
    sorvek.settingsPanel().loadFile (broken.getFile(), SettingsMenu::Request::scaleFile);
    EXPECT_TRUE (processor.settings.current() == before);
    EXPECT_TRUE (problem.isVisible());
    EXPECT_EQ (problem.getText(), broken.getFile().getFileName() + ": line 4: the ratio 3/0 has a denominator of zero");
    EXPECT_EQ (name.getText(), scale.getFile().getFileNameWithoutExtension());

    // A tuning that comes with a restored state shows at the next tick.
    auto settings = processor.settings.current();
    // Changed in a copy of the current settings, so the scale stays and the header has to show
    // both the file's name and the new pitch.
    settings.referencePitch = 415.0;
    processor.settings.apply (settings);
    pumpMessages (200);
    EXPECT_EQ (name.getText(), scale.getFile().getFileNameWithoutExtension() + ", A4 415 Hz");

    // A picture to look at; the result is ignored, so failing to write it does not fail the test.
    saveScreenshot (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "editor-tuning.png");
}
