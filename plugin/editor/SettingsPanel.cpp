/*
 * Puts a cog, a tuning name and a message line into the editor, and turns menu choices into
 * changes of the sound's settings. An item that needs nothing more goes straight to the menu's
 * choose; the others first go through a file chooser, a pitch dialog or the editor's onZoom and
 * onPreset. Results come back as text to showProblem, which shows or hides the line and takes the
 * name afresh. Menu, chooser and dialog answer later, so their callbacks hold weak references and
 * do nothing once the panel is gone.
 */
#include "plugin/editor/SettingsPanel.h"

#include "plugin/settings/ShippedTunings.h"
#include "ui/Theme.h"

namespace
{
constexpr int problemMilliseconds = 12000; // how long a message stays
}

SettingsPanel::SettingsPanel (SettingsControl& settingsControl, juce::Array<juce::File> shippedScales)
    : control (settingsControl),
      menu (settingsControl, std::move (shippedScales))
{
    // A plain this is enough here because the button is a member and goes with the panel.
    button.onClick = [this] { showMenu(); };
    name.setJustificationType (juce::Justification::centredRight);
    name.setMinimumHorizontalScale (0.6f);
    problem.setJustificationType (juce::Justification::centredLeft);
    problem.setMinimumHorizontalScale (0.7f);
    style();
    showName();
}

SettingsPanel::~SettingsPanel()
{
    stopTimer();
    // Makes the weak references held by pending menu, chooser and dialog callbacks read as null,
    // before the members they would use are destroyed.
    masterReference.clear();
}

void SettingsPanel::addTo (juce::Component& editor)
{
    editor.addAndMakeVisible (button);
    editor.addAndMakeVisible (name);
    editor.addChildComponent (problem);
}

void SettingsPanel::layout (juce::Rectangle<int> headerSpace, juce::Rectangle<int> problemLine)
{
    // The cog goes first: removeFromRight shortens headerSpace, and the name gets what is left. A
    // header space 300 wide and 56 high gives a 24 by 24 cog centred in the last 34 pixels, and a
    // name 266 wide and 24 high.
    button.setBounds (headerSpace.removeFromRight (34).withSizeKeepingCentre (24, 24));
    name.setBounds (headerSpace.reduced (0, 16));
    problem.setBounds (problemLine);
}

void SettingsPanel::style()
{
    const auto& t = qel::ui::theme();
    name.setFont (qel::ui::sansFont (t.smallSize + 1.0f, false));
    name.setColour (juce::Label::textColourId, t.textDim);
    problem.setFont (qel::ui::sansFont (t.smallSize + 1.0f, false));
    problem.setColour (juce::Label::textColourId, t.hot);
}

void SettingsPanel::showMenu()
{
    // The zoom and the preset's ownership are asked for at each opening, so the ticks and items
    // match the moment.
    menu.build (zoom(), ownPreset())
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                        [safe = juce::WeakReference<SettingsPanel> (this)] (int itemId)
                        {
                            // JUCE reports 0 when the menu is dismissed without a choice.
                            if (safe == nullptr || itemId == 0)
                                return;
                            switch (const auto request = SettingsMenu::requestOf (itemId))
                            {
                                case SettingsMenu::Request::scaleFile:
                                case SettingsMenu::Request::mappingFile: safe->chooseFile (request); break;
                                case SettingsMenu::Request::referencePitch: safe->askReferencePitch(); break;
                                case SettingsMenu::Request::zoom:
                                    if (safe->onZoom)
                                        safe->showProblem (safe->onZoom (*SettingsMenu::zoomOf (itemId)));
                                    break;
                                case SettingsMenu::Request::savePreset:
                                case SettingsMenu::Request::savePresetAs:
                                case SettingsMenu::Request::renamePreset:
                                case SettingsMenu::Request::deletePreset:
                                case SettingsMenu::Request::loadPreset:
                                case SettingsMenu::Request::showPresetFolder:
                                    if (safe->onPreset)
                                        safe->onPreset (request);
                                    break;
                                case SettingsMenu::Request::none: safe->showProblem (safe->menu.choose (itemId)); break;
                            }
                        });
}

void SettingsPanel::chooseFile (SettingsMenu::Request kind)
{
    // Where the last file came from, else where the shipped scales are, else home.
    const bool scale = kind == SettingsMenu::Request::scaleFile;
    const auto shipped = shippedTunings();
    auto folder = lastFolder;
    if (! folder.isDirectory())
        folder = shipped.isEmpty() ? juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                   : shipped.getFirst().getParentDirectory();
    // The chooser is a member because it must outlive this call while its dialog is open; a new
    // one replaces the last.
    fileChooser = std::make_unique<juce::FileChooser> (scale ? "Load a Scala scale" : "Load a Scala keyboard mapping", folder,
                                                       scale ? "*.scl" : "*.kbm");
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::WeakReference<SettingsPanel> (this), kind] (const juce::FileChooser& chooser)
                              {
                                  // A cancelled dialog gives an empty File, which leaves
                                  // everything as it was.
                                  if (safe != nullptr && chooser.getResult() != juce::File())
                                      safe->loadFile (chooser.getResult(), kind);
                              });
}

void SettingsPanel::askReferencePitch()
{
    auto* window =
        new juce::AlertWindow ("Reference pitch", "The pitch of A4, from 400 to 480 Hz:", juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("hz", juce::String (control.current().referencePitch));
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The last argument makes JUCE delete the window when it is dismissed. That happens after the
    // callback has run, so the callback can still read the text from its plain pointer.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safe = juce::WeakReference<SettingsPanel> (this), window] (int result)
                                 {
                                     if (safe != nullptr && result == 1)
                                         safe->typeReferencePitch (window->getTextEditorContents ("hz"));
                                 }),
                             true);
}

void SettingsPanel::loadFile (const juce::File& file, SettingsMenu::Request kind)
{
    // Remembered before loading, so even a file that fails to load sets where the next chooser
    // opens.
    lastFolder = file.getParentDirectory();
    showProblem (kind == SettingsMenu::Request::scaleFile ? control.loadScale (file) : control.loadMapping (file));
}

void SettingsPanel::typeReferencePitch (const juce::String& text)
{
    showProblem (menu.typeReferencePitch (text));
}

void SettingsPanel::showProblem (const juce::String& text)
{
    problem.setText (text, juce::dontSendNotification);
    problem.setTooltip (text);
    problem.setVisible (text.isNotEmpty());
    // Starting a running timer begins its time again: a message that replaces another after 5
    // seconds still gets its full 12.
    if (text.isNotEmpty())
        startTimer (problemMilliseconds);
    else
        stopTimer();
    // An empty text often means that a setting was just applied, so the name is taken again at
    // once instead of at the next refresh.
    showName();
}

void SettingsPanel::timerCallback()
{
    stopTimer();
    problem.setVisible (false);
}

void SettingsPanel::showName()
{
    // The count is read before the description. Were a change to fall between the two, the next
    // refresh would see a differing count and show the name again; the other order could miss it.
    shownChange = control.changeCount();
    const auto description = control.current().describe();
    name.setText (description, juce::dontSendNotification);
    name.setTooltip (description);
}

void SettingsPanel::refresh()
{
    // A tuning the host restored or the menu chose shows too.
    if (shownChange != control.changeCount())
        showName();
}
