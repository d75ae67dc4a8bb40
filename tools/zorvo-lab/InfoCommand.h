#pragma once

// Prints the languages, the current language and its keyboards for both orientations, with load
// times; 1 with a message on standard error when the folders or the data are unusable.
int RunInfo(const char* dataFolder, const char* userFolder);
