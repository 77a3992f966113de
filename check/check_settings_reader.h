#pragma once
// The settings the checks use, read into a CheckSettings through the one settings reader;
// the main window and tavrel-check each add what they do with the switches.

#include "check/slots.h"
#include "settings/stored_settings.h"

namespace tavrel {

// Makes the reader take the file names, the paths, the age threshold and the location
// timeout into settings.
void takeCheckSettings(StoredSettingsReader& reader, CheckSettings& settings);

}  // namespace tavrel
