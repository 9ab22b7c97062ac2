#pragma once

#include <filesystem>

namespace furrow {

// The page's persistent storage. The data folder is a file system kept in the browser's
// IndexedDB: the page loads it before the game starts (page/pre.js) and WebStorage writes it
// back after every commit of the preference store, so a reload finds what was committed.
//
// What the browser promises: a write-back is one IndexedDB transaction, so after a reload the
// folder is as it was at the end of some frame (never half a commit). A commit is durable once
// its write-back completes, a few milliseconds later; a tab closed or a browser killed in
// between loses that last commit. The browser may also clear the whole origin's storage under
// pressure unless the player granted persistence (asked for at start).
class WebStorage {
public:
    // True when the folder is the page's persistent one (false: storage is off, and changes
    // last this visit only).
    static bool IsPersistent(const std::filesystem::path& folder);
    // Writes the folder back now, or as soon as the write-back under way ends; never blocks.
    static void Persist();
    // True once saving has failed for good this visit: the storage was refused or unreadable,
    // or a write-back failed again on a reopened database.
    static bool SavingFailed();
    // Write-backs that have completed, and failed, since the page loaded.
    static int Completed();
    static int Failed();
};

}  // namespace furrow
