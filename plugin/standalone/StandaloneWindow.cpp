/*
 * Shows the plug-in's editor in a desktop window, with a status bar that comes and goes above it.
 * Size travels both ways: an editor that resizes itself resizes the content and with it the
 * window, while a dragged window edge goes through the constrainer and the content's resized()
 * back to the editor. Changes reported by the watcher run audioStateChanged(), which opens or
 * closes the JACK MIDI input and updates the message. The content owns the editor and the holder
 * owns the processor, so the content has to be destroyed before the processor.
 */
#include "plugin/standalone/StandaloneWindow.h"

#include "plugin/editor/EditorSize.h"
#include "ui/Theme.h"

namespace
{
constexpr int statusHeight = 28;
}

// The status line above the editor, shown while no audio output plays. It is
// as large as the editor, which zooms by itself, and the line.
class StandaloneWindow::Content final : public juce::Component, private juce::ComponentListener
{
public:
    // Starts with the line hidden, so the first size is the editor's alone. setSize() comes last
    // because it runs resized(), which needs the editor.
    Content (juce::AudioProcessor& processor, std::function<void()> openSettings)
    {
        const auto& t = qel::ui::theme();
        message.setColour (juce::Label::textColourId, t.text);
        message.setFont (qel::ui::sansFont (t.smallSize + 3.0f, false));
        message.setMinimumHorizontalScale (0.8f);
        addChildComponent (message);

        settings.setColour (juce::TextButton::buttonColourId, t.accent);
        settings.setColour (juce::TextButton::textColourOffId, t.background);
        settings.onClick = std::move (openSettings);
        addChildComponent (settings);

        editor.reset (processor.createEditorIfNeeded());
        addAndMakeVisible (*editor);
        editor->addComponentListener (this);
        setSize (editor->getWidth(), editor->getHeight());
    }

    // The processor keeps a pointer to its active editor, so it is told before the unique_ptr
    // deletes it. The listener goes first, so that nothing calls back into a half-destroyed
    // content.
    ~Content() override
    {
        if (editor == nullptr)
            return;
        editor->removeComponentListener (this);
        if (auto* processor = editor->getAudioProcessor())
            processor->editorBeingDeleted (editor.get());
    }

    // Empty text hides the line. Visibility has to change before fitEditor(), whose height depends
    // on it: an editor of 900 x 600 gives a content of 900 x 628 with the line and 900 x 600
    // without.
    void showMessage (const juce::String& text)
    {
        message.setText (text, juce::dontSendNotification);
        const bool visible = text.isNotEmpty();
        message.setVisible (visible);
        settings.setVisible (visible);
        fitEditor();
        // setSize() lays nothing out when the size stays the same, so the layout is run here as
        // well.
        resized();
        repaint();
    }

    // The label's own visibility flag is the one record of whether the line is shown; painting,
    // layout and the constrainer depend on it.
    bool isShowingMessage() const noexcept { return message.isVisible(); }
    int chromeHeight() const noexcept { return isShowingMessage() ? statusHeight : 0; }

    // The editor's size for a width it may fill, as the editor allows it.
    juce::Rectangle<int> editorSizeFor (int width) const { return constrainedEditorSize (*editor, width, editor->getHeight()); }

    void paint (juce::Graphics& g) override
    {
        if (! isShowingMessage())
            return;
        const auto& t = qel::ui::theme();
        auto bar = getLocalBounds().removeFromTop (statusHeight);
        g.setColour (t.surface);
        g.fillRect (bar);
        g.setColour (t.hot);
        g.fillRect (bar.removeFromLeft (4));
    }

    void resized() override
    {
        auto area = getLocalBounds();
        if (isShowingMessage())
        {
            auto bar = area.removeFromTop (statusHeight);
            settings.setBounds (bar.removeFromRight (150).reduced (4));
            // Keeps the text clear of the 4-pixel strip that paint() draws at the left edge.
            message.setBounds (bar.withTrimmedLeft (10));
        }
        // A window dragged to a new width zooms the editor to fill it.
        if (area.getWidth() != editor->getWidth())
        {
            const auto fitted = editorSizeFor (area.getWidth());
            // This comes back through componentMovedOrResized() and fitEditor(), which may run
            // resized() again; by then both widths agree, so the nested call does not resize the
            // editor and the recursion ends.
            editor->setSize (fitted.getWidth(), fitted.getHeight());
        }
        editor->setTopLeftPosition (area.getTopLeft());
    }

private:
    void fitEditor() { setSize (editor->getWidth(), editor->getHeight() + chromeHeight()); }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        // Moves are ignored, as resized() itself moves the editor below the line.
        if (wasResized)
            fitEditor();
    }

    juce::Label message;
    juce::TextButton settings { "Audio/MIDI settings..." };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Dragging the window's edge zooms the editor: the window keeps the editor's
// proportions, plus its title bar and the status line.
class StandaloneWindow::EditorProportions final : public juce::ComponentBoundsConstrainer
{
public:
    explicit EditorProportions (StandaloneWindow& windowToFit)
        : window (windowToFit)
    {
    }

    // Only the dragged width counts; the height asked for is replaced by the one that goes with
    // that width.
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                      bool top, bool left, bool bottom, bool right) override
    {
        if (window.content == nullptr)
            return;
        // What the window adds around the editor. A 910 x 670 window with a 900 x 628 content
        // showing the line adds 10 and 670 - 628 + 28 = 70; dragged to 1010 wide, it asks for an
        // editor 1000 wide.
        const auto extraWidth = window.getWidth() - window.content->getWidth();
        const auto extraHeight = window.getHeight() - window.content->getHeight() + window.content->chromeHeight();
        const auto editor = window.content->editorSizeFor (bounds.getWidth() - extraWidth);
        const int width = editor.getWidth() + extraWidth, height = editor.getHeight() + extraHeight;
        // The edge opposite the dragged one stays put: with the right edge at 1200 and a new width
        // of 1010, dragging the left edge gives x = 190.
        bounds.setBounds (left ? previous.getRight() - width : bounds.getX(), top ? previous.getBottom() - height : bounds.getY(),
                          width, height);
        juce::ignoreUnused (limits, bottom, right);
    }

private:
    StandaloneWindow& window;
};

// The watcher and the MIDI input are built from parts of the holder, so it must stay declared
// before them; the parameter is already empty after the move.
StandaloneWindow::StandaloneWindow (const juce::String& title, std::unique_ptr<juce::StandalonePluginHolder> pluginHolder)
    : juce::DocumentWindow (title, qel::ui::theme().background,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      holder (std::move (pluginHolder)),
      watcher (holder->deviceManager),
      jackMidi (holder->player.getMidiMessageCollector())
{
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    // Qualified to bypass ResizableWindow's debug overloads, which warn about children added
    // outside the content component; this button sits in the title bar.
    juce::Component::addAndMakeVisible (optionsButton);
    optionsButton.setTriggeredOnMouseDown (true);
    optionsButton.onClick = [this] { showOptions(); };

    content = new Content (*holder->processor, [this] { holder->showAudioSettingsDialog(); });
    setContentOwned (content, true);
    watcher.onChange = [this] { audioStateChanged(); };
    // Sets the line and the MIDI input for the state at start, without waiting for a change; it
    // needs the content to exist.
    audioStateChanged();

    proportions = std::make_unique<EditorProportions> (*this);
    setResizable (true, false);
    // The window stores only the pointer; the member keeps the constrainer alive.
    setConstrainer (proportions.get());

    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

StandaloneWindow::~StandaloneWindow()
{
    // Stopping the audio must not call audioStateChanged() on a window being taken down.
    watcher.onChange = nullptr;
    jackMidi.close();
    holder->stopPlaying();
    // The editor goes while its processor still exists, since ~Content() calls it.
    clearContentComponent();
    holder = nullptr;
}

void StandaloneWindow::closeButtonPressed()
{
    holder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

void StandaloneWindow::resized()
{
    juce::DocumentWindow::resized();
    optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
}

void StandaloneWindow::audioStateChanged()
{
    // JACK MIDI alongside JACK audio: the client comes and goes with the server.
    const auto* device = holder->deviceManager.getCurrentAudioDevice();
    const bool jackPlays = watcher.getState() == AudioOutputWatcher::State::playing && device != nullptr
                           && const_cast<juce::AudioIODevice*> (device)->getTypeName() == "JACK";
    // A port already open is left alone, because closing a JACK client drops its connections.
    if (jackPlays && ! jackMidi.isOpen())
        jackMidi.open (getName());
    else if (! jackPlays)
        jackMidi.close();

    content->showMessage (watcher.describe());
    // The content's height changes by statusHeight when the line appears or goes, and the window
    // has to follow.
    setContentComponentSize (content->getWidth(), content->getHeight());
}

void StandaloneWindow::showOptions()
{
    juce::PopupMenu menu;
    menu.addItem ("Audio/MIDI Settings...", [this] { holder->showAudioSettingsDialog(); });
    if (jackMidi.isOpen())
        menu.addItem ("MIDI input: JACK port " + jackMidi.getPortName(), false, false, nullptr);
    menu.addSeparator();
    menu.addItem ("Save current state...", [this] { holder->askUserToSaveState(); });
    menu.addItem ("Load a saved state...", [this] { holder->askUserToLoadState(); });
    menu.addSeparator();
    menu.addItem ("Reset to default state",
                  [this]
                  {
                      // Playing stops first, then the editor goes, then the processor it refers
                      // to.
                      holder->stopPlaying();
                      clearContentComponent();
                      holder->deletePlugin();
                      // Without this, the next start would restore the state just discarded.
                      if (auto* settings = holder->settings.get())
                          settings->removeValue ("filterState");
                      holder->createPlugin();
                      // clearContentComponent() deleted the old content, so the pointer has to be
                      // replaced before audioStateChanged() uses it.
                      content = new Content (*holder->processor, [this] { holder->showAudioSettingsDialog(); });
                      setContentOwned (content, true);
                      holder->startPlaying();
                      // A new content starts without the line, even if the audio state has not
                      // changed.
                      audioStateChanged();
                  });
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton));
}
