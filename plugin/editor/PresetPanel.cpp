/*
 * Keeps the preset selector, the two arrows and the preset dialogs in step with the sound the
 * processor plays. A choice in the box becomes an item id, an arrow becomes a position that is
 * turned into such an id, and both end in choose(), which sets a program or loads a file. The
 * processor's presetStatus() is the one source for what is current; refresh() only copies it into
 * the box. Item ids carry indexes into the scanned list, so whatever adds, renames or deletes a
 * file tells the processor first and then calls rescan(). Dialogs answer later, through weak
 * references to the panel.
 */
#include "plugin/editor/PresetPanel.h"

#include "plugin/parameters/Presets.h"
#include "plugin/presets/PresetFiles.h"
#include "plugin/presets/PresetFormat.h"

#include <map>

namespace
{
const auto ellipsis = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

int programCount()
{
    return (int) Presets::getFactoryPresets().size();
}

// "Category/Name" as a folder and a file name; the file name is empty where the name is not one.
std::pair<juce::String, juce::String> placeOf (const juce::String& typed)
{
    // Both JUCE calls return the whole text where there is no slash, so the category is dropped
    // below unless one was typed. "Pads/Warm" gives the folder "Pads" and the name "Warm"; "Warm"
    // alone gives no folder. With several slashes the last one divides.
    const auto category = PresetFiles::fileNameFor (typed.upToLastOccurrenceOf ("/", false, false));
    return { typed.containsChar ('/') ? category : juce::String(),
             PresetFiles::fileNameFor (typed.fromLastOccurrenceOf ("/", false, false)) };
}
}

PresetPanel::PresetPanel (SorvekProcessor& owner, juce::ComboBox& selector)
    : processor (owner),
      box (selector)
{
    previous.onClick = [this] { report (step (-1)); };
    next.onClick = [this] { report (step (1)); };
    box.onChange = [this]
    {
        // Id 0 means the box shows free text or nothing, which is no choice to act on.
        if (const int id = box.getSelectedId(); id > 0)
            report (choose (id));
    };
    rescan();
}

// Dialogs and the file chooser may still be open here. Clearing the master turns their weak
// references null, so their callbacks do nothing.
PresetPanel::~PresetPanel()
{
    masterReference.clear();
}

// The buttons remain members of the panel; the editor shows them without owning them.
void PresetPanel::addTo (juce::Component& editor)
{
    editor.addAndMakeVisible (previous);
    editor.addAndMakeVisible (next);
}

void PresetPanel::layout (juce::Rectangle<int> arrows)
{
    // removeFromRight() shrinks the rectangle, so the previous arrow takes what remains: of 41
    // pixels, next gets 20 and previous 21.
    next.setBounds (arrows.removeFromRight (arrows.getWidth() / 2));
    previous.setBounds (arrows);
}

void PresetPanel::rescan()
{
    // The list and the menu are replaced together, because each library item's id is an index into
    // this list.
    listed = PresetLibrary::all();

    box.clear (juce::dontSendNotification);
    const auto& programs = Presets::getFactoryPresets();
    // Programs are numbered from 1, as the combo box keeps 0 for no selection.
    for (size_t i = 0; i < programs.size(); ++i)
        box.addItem (programs[i].name, (int) i + 1);

    // By category, each a sub-menu; presets outside any category stand alone.
    auto& root = *box.getRootMenu();
    for (const bool own : { false, true })
    {
        std::map<juce::String, juce::PopupMenu> categories;
        juce::PopupMenu loose;
        // The id comes from the place in the whole list, whatever sub-menu the item lands in:
        // listed[2] is item 1003. The map sorts the categories by name.
        for (size_t i = 0; i < listed.size(); ++i)
            if (listed[i].isUser == own)
                (listed[i].category.isEmpty() ? loose : categories[listed[i].category])
                    .addItem (firstEntryItem + (int) i, listed[i].name);
        // A group without presets gets neither its separator nor its header.
        if (categories.empty() && loose.getNumItems() == 0)
            continue;
        if (own)
            root.addSectionHeader ("My presets");
        else
            root.addSeparator();
        for (auto& [category, menu] : categories)
            root.addSubMenu (category, menu);
        for (juce::PopupMenu::MenuItemIterator items (loose); items.next();)
            root.addItem (items.getItem());
    }
    // Leaves no selection from the old numbering, so refresh() selects afresh among the new ids.
    box.setSelectedId (0, juce::dontSendNotification);
    refresh();
}

// The order of the tests matters: a changed preset is shown as text with its mark even if it is a
// program or a listed file. Unchanged, program 2 selects item 3 and listed[2] item 1003. A preset
// that is in neither list still shows its name. No branch notifies, since a notification would
// load the preset again.
void PresetPanel::refresh()
{
    const auto status = processor.presetStatus();
    int id = 0;
    juce::String text;
    if (status.name.isEmpty())
        id = processor.getCurrentProgram() + 1;
    else if (status.modified)
        text = status.name + modifiedMark;
    else if (status.program >= 0)
        id = status.program + 1;
    else if (const int index = listedIndexOf (status); index >= 0)
        id = firstEntryItem + index;
    else
        text = status.name;

    if (id > 0)
    {
        // This runs on a timer, so the box is touched only where it shows something else.
        if (box.getSelectedId() != id)
            box.setSelectedId (id, juce::dontSendNotification);
    }
    else if (box.getSelectedId() != 0 || box.getText() != text)
    {
        // The selection is cleared first because clearing it also empties the text. With id 0
        // behind "Name *", picking the same preset from the menu counts as a change and loads it
        // again.
        box.setSelectedId (0, juce::dontSendNotification);
        box.setText (text, juce::dontSendNotification);
    }
}

juce::String PresetPanel::choose (int itemId)
{
    if (itemId >= 1 && itemId <= programCount())
    {
        processor.setCurrentProgram (itemId - 1);
        refresh();
        return {};
    }
    // An id below the first entry would wrap to a huge index here, so the test below checks the id
    // itself as well. Ids that match no entry are ignored without a message.
    const auto index = (size_t) (itemId - firstEntryItem);
    if (itemId < firstEntryItem || index >= listed.size())
        return {};
    return loadFile (listed[index].file);
}

// The modified flag plays no part, so the arrows move on from the preset the changes began with.
// With 8 programs, listed[2] is position 10.
int PresetPanel::currentPosition()
{
    const auto status = processor.presetStatus();
    if (status.name.isEmpty())
        return processor.getCurrentProgram();
    if (status.program >= 0)
        return status.program;
    const int index = listedIndexOf (status);
    return index < 0 ? -1 : programCount() + index;
}

// A file is matched by its full path, so presets of one name in different folders stay apart.
// Where only the name is known, the first match counts.
int PresetPanel::listedIndexOf (const PresetSelection::Status& status) const
{
    for (size_t i = 0; i < listed.size(); ++i)
        if (status.file.isNotEmpty() ? listed[i].file.getFullPathName() == status.file
                                     : ! listed[i].isUser && listed[i].name == status.name)
            return (int) i;
    return -1;
}

juce::String PresetPanel::step (int delta)
{
    const int count = programCount() + (int) listed.size();
    const int position = currentPosition();
    // The remainder of a negative number is negative in C++, hence the added count. With 8
    // programs and 4 entries, one step back from 0 gives 11, which is item 1004. From no position,
    // forward starts at the first preset and back at the last.
    const int target = position < 0 ? (delta > 0 ? 0 : count - 1) : ((position + delta) % count + count) % count;
    return choose (target < programCount() ? target + 1 : firstEntryItem + target - programCount());
}

juce::String PresetPanel::loadFile (const juce::File& file)
{
    auto read = PresetFiles::read (file);
    if (const auto* problem = std::get_if<juce::String> (&read))
        return *problem;
    const auto& sound = std::get<PresetSound> (read);
    // The processor's message gets the file name in front; the reader's message above is passed on
    // as it is.
    if (const auto problem = processor.loadPreset (sound, file.getFullPathName()); problem.isNotEmpty())
        return file.getFileName() + ": " + problem;
    // Only a folder a preset was loaded from becomes the place where the next file dialog opens.
    lastFolder = file.getParentDirectory();
    refresh();
    return {};
}

bool PresetPanel::isOwnPreset()
{
    const auto status = processor.presetStatus();
    // The path is tested for being absolute before a juce::File is made of it, since that
    // constructor expects a full path. Sub-folders of the user's folder count too, and a file
    // deleted meanwhile does not.
    return status.file.isNotEmpty() && juce::File::isAbsolutePath (status.file)
           && juce::File (status.file).isAChildOf (PresetLibrary::userFolder()) && juce::File (status.file).existsAsFile();
}

juce::String PresetPanel::save()
{
    if (! isOwnPreset())
        return "Only a preset of your own can be saved over: use Save as" + ellipsis;
    const auto status = processor.presetStatus();
    const juce::File file (status.file);

    auto sound = processor.currentSound();
    sound.name = status.name;
    // The description is taken from the file before it is overwritten. If the old file cannot be
    // read, the sound keeps the description currentSound() gave it.
    if (const auto old = PresetFiles::read (file); std::holds_alternative<PresetSound> (old))
        sound.description = std::get<PresetSound> (old).description;
    if (const auto problem = PresetFiles::write (file, sound); problem.isNotEmpty())
        return problem;
    // Reached only after a successful write, so a failed one leaves the processor's status alone.
    processor.presetSaved (sound.name, file);
    refresh();
    return {};
}

juce::String PresetPanel::saveAs (const juce::String& typed)
{
    const auto [category, name] = placeOf (typed);
    if (name.isEmpty())
        return "\"" + typed.trim() + "\" cannot name a preset: type a name";
    // An empty category leaves the path in the user's folder itself.
    const auto file = PresetLibrary::userFolder().getChildFile (category).getChildFile (name + PresetFormat::extension);
    // The file of the current preset may be written over, which makes this a plain save; another
    // existing file is refused.
    if (file.exists() && file.getFullPathName() != processor.presetStatus().file)
        return "There is a preset named \"" + name + "\" already: choose another name";

    auto sound = processor.currentSound();
    sound.name = name;
    if (const auto problem = PresetFiles::write (file, sound); problem.isNotEmpty())
        return problem;
    processor.presetSaved (name, file);
    // The new file has to be listed before the selector can find it by its path.
    rescan();
    return {};
}

juce::String PresetPanel::rename (const juce::String& typed)
{
    if (! isOwnPreset())
        return "Only a preset of your own can be renamed";
    const juce::File old (processor.presetStatus().file);
    const auto name = PresetFiles::fileNameFor (typed);
    if (name.isEmpty())
        return "\"" + typed.trim() + "\" cannot name a preset: type a name";
    // The new name stays in the old file's folder, so renaming keeps the category.
    const auto file = old.getSiblingFile (name + PresetFormat::extension);
    // juce::File ignores case in comparisons on Windows and macOS, so there a change of "bell" to
    // "Bell" is no clash with itself.
    if (file.exists() && file != old)
        return "There is a preset named \"" + name + "\" already: choose another name";

    // The sound comes from the file, not from the processor, so that a rename does not save
    // unsaved changes along with it.
    auto read = PresetFiles::read (old);
    if (const auto* problem = std::get_if<juce::String> (&read))
        return *problem;
    auto sound = std::get<PresetSound> (read);
    sound.name = name;
    // The new file is written before the old one goes, so a failed write loses nothing. Where both
    // are the same file, nothing is deleted.
    if (const auto problem = PresetFiles::write (file, sound); problem.isNotEmpty())
        return problem;
    if (file != old && ! old.deleteFile())
        return "Cannot remove " + old.getFullPathName();
    processor.presetRenamed (name, file);
    rescan();
    return {};
}

juce::String PresetPanel::remove()
{
    if (! isOwnPreset())
        return "Only a preset of your own can be deleted";
    const auto status = processor.presetStatus();
    const juce::File file (status.file);
    if (! file.deleteFile())
        return "Cannot delete " + file.getFullPathName();
    // The sound plays on, by its name, from no file.
    processor.presetRenamed (status.name, {});
    // Deleting an entry shifts the index of those after it, so the old item ids no longer hold.
    rescan();
    return {};
}

juce::String PresetPanel::showFolder()
{
    const auto folder = PresetLibrary::userFolder();
    // The folder is created on demand, so there is something to open even before the first save.
    if (! folder.isDirectory() && folder.createDirectory().failed())
        return "Cannot create the folder " + folder.getFullPathName();
    if (! folder.startAsProcess())
        return "Cannot open " + folder.getFullPathName() + " in a file manager";
    return {};
}

void PresetPanel::request (SettingsMenu::Request kind)
{
    const auto name = processor.presetStatus().name;
    switch (kind)
    {
        case SettingsMenu::Request::savePreset:
            // Saving over needs a file of the musician's own; any other preset goes through the
            // dialog for a new name instead.
            if (isOwnPreset())
                report (save());
            else
                request (SettingsMenu::Request::savePresetAs);
            break;
        case SettingsMenu::Request::savePresetAs:
            ask ("Save preset", "A name, or \"Category/Name\":", name,
                 [this] (const juce::String& typed) { return saveAs (typed); });
            break;
        case SettingsMenu::Request::renamePreset:
            ask ("Rename preset", "A new name:", name, [this] (const juce::String& typed) { return rename (typed); });
            break;
        case SettingsMenu::Request::deletePreset:
            confirm ("Delete preset", "Delete \"" + name + "\"? Its file goes for good.", [this] { return remove(); });
            break;
        case SettingsMenu::Request::loadPreset: chooseFile(); break;
        case SettingsMenu::Request::showPresetFolder: report (showFolder()); break;
        // These kinds ask nothing of presets. They are listed rather than caught by a default, so
        // a compiler can warn about a new kind.
        case SettingsMenu::Request::none:
        case SettingsMenu::Request::scaleFile:
        case SettingsMenu::Request::mappingFile:
        case SettingsMenu::Request::referencePitch:
        case SettingsMenu::Request::zoom: break;
    }
}

void PresetPanel::ask (const juce::String& title, const juce::String& text, const juce::String& initial,
                       std::function<juce::String (const juce::String&)> then)
{
    auto* window = new juce::AlertWindow (title, text, juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", initial);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Returns at once; the answer arrives in the callback. The last argument makes JUCE delete the
    // window once dismissed, after the callbacks have run, so the callback can still read the text
    // from the raw pointer.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safe = juce::WeakReference<PresetPanel> (this), window, then] (int result)
                                 {
                                     // The panel is tested first because the action itself
                                     // captured a plain pointer to it. Cancel and Escape give 0.
                                     if (safe != nullptr && result == 1)
                                         safe->report (then (window->getTextEditorContents ("name")));
                                 }),
                             true);
}

void PresetPanel::confirm (const juce::String& title, const juce::String& text, std::function<juce::String()> then)
{
    auto* window = new juce::AlertWindow (title, text, juce::MessageBoxIconType::QuestionIcon);
    // The button that goes ahead has no shortcut key, unlike OK in ask(); only Escape is bound.
    window->addButton ("Delete", 1);
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safe = juce::WeakReference<PresetPanel> (this), then] (int result)
                                 {
                                     if (safe != nullptr && result == 1)
                                         safe->report (then());
                                 }),
                             true);
}

void PresetPanel::chooseFile()
{
    // Tries the last folder loaded from, then the user's folder, then the home directory, as
    // either of the first two may not exist.
    auto folder = lastFolder;
    if (! folder.isDirectory())
        folder = PresetLibrary::userFolder().isDirectory() ? PresetLibrary::userFolder()
                                                           : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The chooser is a member because it must outlive this call: destroying it would end the
    // dialog before it answers.
    fileChooser = std::make_unique<juce::FileChooser> ("Load a preset", folder, juce::String ("*") + PresetFormat::extension);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::WeakReference<PresetPanel> (this)] (const juce::FileChooser& chooser)
                              {
                                  // A cancelled dialog yields an empty file.
                                  if (safe != nullptr && chooser.getResult() != juce::File())
                                      safe->report (safe->loadFile (chooser.getResult()));
                              });
}
