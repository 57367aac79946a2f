#include "plugin/editor/PluginEditor.h"

#include "plugin/editor/EditorZoom.h"
#include "plugin/parameters/Parameters.h"
#include "plugin/settings/ShippedTunings.h"
#include "ui/LabeledCombo.h"
#include "ui/LabeledKnob.h"
#include "ui/Theme.h"

namespace
{
constexpr int editorWidth = 720;
constexpr int editorHeight = 400;
constexpr int cellWidth = 86;
constexpr int cellHeight = 90;
constexpr int timerHz = 15;
}

SorvekEditor::SorvekEditor (SorvekProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processorRef (owner),
      meter (owner.meterLevels, "OUT"),
      keyboard (owner.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard),
      settings (owner.settings, shippedTunings()),
      presets (owner, presetBox)
{
    setLookAndFeel (&lookAndFeel);

    constexpr double onePercent = 0.01, oneDecibel = 1.0;
    cells = {
        { Params::ID::material, "MATERIAL", true, 0.0 },     { Params::ID::decay, "DECAY", false, onePercent },
        { Params::ID::bright, "BRIGHT", false, onePercent }, { Params::ID::strike, "STRIKE", false, onePercent },
        { Params::ID::inharm, "INHARM", false, onePercent }, { Params::ID::space, "SPACE", false, onePercent },
        { Params::ID::drive, "DRIVE", false, onePercent },   { Params::ID::volume, "VOLUME", false, oneDecibel },
    };

    for (const auto& cell : cells)
    {
        std::unique_ptr<juce::Component> control;
        const auto id = cell.paramID;
        if (cell.isCombo)
        {
            auto combo = std::make_unique<LabeledCombo> (cell.caption, processorRef.apvts, id);
            combo->box.onContextMenu = [this, id, &box = combo->box] (juce::Point<int> at)
            { showHostMenu (id, getLocalPoint (&box, at)); };
            control = std::move (combo);
        }
        else
        {
            auto knob = std::make_unique<qel::ui::LabeledKnob> (cell.caption, processorRef.apvts, id);
            knob->slider.setWheelStep (cell.wheelStep);
            knob->slider.onContextMenu = [this, id, &slider = knob->slider] (juce::Point<int> at)
            { showHostMenu (id, getLocalPoint (&slider, at)); };
            control = std::move (knob);
        }

        addAndMakeVisible (*control);
        controls.push_back (std::move (control));
    }

    // The programs, then the library and the musician's own; selecting one plays it.
    addAndMakeVisible (presetBox);

    addAndMakeVisible (meter);

    keyboard.setKeyWidth (20.0f);
    keyboard.setLowestVisibleKey (36);
    addAndMakeVisible (keyboard);

    settings.addTo (*this);
    settings.zoom = [this] { return zoomPercent(); };
    settings.onZoom = [this] (int percent)
    {
        setZoom (percent);
        return rememberZoom();
    };
    presets.addTo (*this);
    presets.report = [this] (const juce::String& problem) { settings.showProblem (problem); };
    settings.ownPreset = [this] { return presets.isOwnPreset(); };
    settings.onPreset = [this] (SettingsMenu::Request kind) { presets.request (kind); };

    // Children added after setLookAndFeel draw with it, but widgets that copy colours
    // when built (the knobs' value boxes) only take them on a look-and-feel change.
    sendLookAndFeelChange();

    // Every pixel is the editor's own: nothing behind it needs drawing, and what
    // it draws is kept whole (see timerCallback).
    setOpaque (true);
    frame = new qel::ui::RetainedFrame (*this);
    setCachedComponentImage (frame);
    frameTheme = qel::ui::theme();

    // Hosts that let a window be resized zoom it, in proportion.
    setResizable (true, false);
    setResizeLimits (editorWidth * EditorZoom::smallest / 100, editorHeight * EditorZoom::smallest / 100,
                     editorWidth * EditorZoom::largest / 100, editorHeight * EditorZoom::largest / 100);
    getConstrainer()->setFixedAspectRatio ((double) editorWidth / (double) editorHeight);

    startTimerHz (timerHz);
    rememberedZoom = EditorZoom::load();
    setZoom (rememberedZoom);
}

SorvekEditor::~SorvekEditor()
{
    stopTimer();
    // A window dragged to a new size is a zoom too.
    if (zoomPercent() != rememberedZoom)
        rememberZoom();
    // Before any member goes, so no child refers to the look-and-feel as it is destroyed.
    setLookAndFeel (nullptr);
}

int SorvekEditor::zoomPercent() const noexcept
{
    return juce::roundToInt (zoom * 100.0f);
}

void SorvekEditor::setZoom (int percent)
{
    const int clamped = EditorZoom::clamped (percent);
    setSize (editorWidth * clamped / 100, editorHeight * clamped / 100);
}

juce::String SorvekEditor::rememberZoom()
{
    rememberedZoom = zoomPercent();
    return EditorZoom::save (rememberedZoom);
}

void SorvekEditor::showHostMenu (const juce::String& parameterID, juce::Point<int> position)
{
    auto* context = getHostContext();
    auto* parameter = processorRef.apvts.getParameter (parameterID);
    if (context == nullptr || parameter == nullptr)
        return;

    if (const auto menu = context->getContextMenuForParameter (parameter))
        menu->showNativeMenu (position);
}

void SorvekEditor::timerCallback()
{
    // A program or preset the host chose shows in the selector too, and so does a change.
    presets.refresh();

    settings.refresh();

    // The whole window again, from what was drawn: a control, the meter or a key
    // that changed has drawn itself anew already. A changed theme draws all again.
    const auto& t = qel::ui::theme();
    if (frameTheme == t)
    {
        frame->present();
        return;
    }
    frameTheme = t;
    settings.style();
    repaint();
}

void SorvekEditor::paint (juce::Graphics& g)
{
    const auto& t = qel::ui::theme();

    g.fillAll (t.background);

    // Drawn in the unzoomed editor's coordinates, at the window's resolution.
    if (! juce::exactlyEqual (zoom, 1.0f))
        g.addTransform (juce::AffineTransform::scale (zoom));
    const juce::Rectangle<int> unzoomed (0, 0, (int) std::ceil ((float) getWidth() / zoom),
                                         (int) std::ceil ((float) getHeight() / zoom));

    const auto centreX = (float) unzoomed.getWidth() * 0.5f;
    g.setGradientFill (juce::ColourGradient (t.glow.withAlpha ((juce::uint8) 0x1a), centreX, 110.0f,
                                             t.background.withAlpha ((juce::uint8) 0), centreX, 380.0f, true));
    g.fillRect (unzoomed);

    g.setColour (t.accent);
    g.setFont (qel::ui::monoFont (t.smallSize + 1.0f, true));
    g.drawText ("QEL", juce::Rectangle<float> (20.0f, 16.0f, 60.0f, 14.0f), juce::Justification::left, true);

    g.setColour (t.text);
    g.setFont (qel::ui::sansFont (t.titleSize, true));
    g.drawText ("SORVEK", juce::Rectangle<float> (20.0f, 28.0f, 380.0f, 30.0f), juce::Justification::left, true);

    g.setColour (t.textFaint);
    g.setFont (qel::ui::sansFont (t.smallSize + 1.0f, false));
    g.drawText ("Modal bells & mallets", juce::Rectangle<float> (20.0f, 58.0f, 380.0f, 16.0f), juce::Justification::left, true);
}

void SorvekEditor::resized()
{
    // The window's size is the zoom; every child is placed as in the unzoomed
    // editor and drawn magnified, so that each draws itself sharp at any size.
    zoom = std::clamp (std::min ((float) getWidth() / (float) editorWidth, (float) getHeight() / (float) editorHeight),
                       (float) EditorZoom::smallest / 100.0f, (float) EditorZoom::largest / 100.0f);
    const auto magnified = juce::AffineTransform::scale (zoom);
    for (auto* child : getChildren())
        child->setTransform (magnified);

    auto area = juce::Rectangle<int> (0, 0, editorWidth, editorHeight).reduced (18);

    auto header = area.removeFromTop (56);
    header.removeFromLeft (250); // the painted title block
    presetBox.setBounds (header.removeFromRight (160).reduced (4, 14));
    // Between the header and the grid, under the selector's right end.
    presets.layout ({ presetBox.getRight() - 40, presetBox.getBottom() + 3, 40, 15 });
    meter.setBounds (header.removeFromRight (60).reduced (4, 6));
    keyboard.setBounds (area.removeFromBottom (74).reduced (0, 6));
    // The header's free space, and the free end of the grid's last row above the keyboard.
    settings.layout (header, { area.getX() + cellWidth + 6, keyboard.getY() - 28, area.getWidth() - cellWidth - 6, 20 });
    area.removeFromTop (6);

    const int columns = std::max (area.getWidth() / cellWidth, 1);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const int index = (int) i;
        controls[i]->setBounds (area.getX() + (index % columns) * cellWidth, area.getY() + (index / columns) * cellHeight,
                                cellWidth, cellHeight);
    }
}
