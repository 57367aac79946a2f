#pragma once

#include <juce_core/juce_core.h>

// The per-user and system folders of the XDG base directory convention. A
// variable that is unset, empty or not an absolute path counts as unset.
namespace xdg
{
// $XDG_CONFIG_HOME, else ~/.config.
juce::File configHome();

// $XDG_DATA_HOME, else ~/.local/share.
juce::File dataHome();

// The data folders by precedence: dataHome(), then each of $XDG_DATA_DIRS
// (else /usr/local/share:/usr/share).
juce::Array<juce::File> dataFolders();
}
