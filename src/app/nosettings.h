#pragma once

// The editor keeps no settings, but Qt's own file dialog reads and writes
// the folders it visited, its view and its sidebar in a settings file of its
// own. Called once before any dialog is shown, this leaves the dialog with no
// settings file to read or write.
void KeepNoSettings();
