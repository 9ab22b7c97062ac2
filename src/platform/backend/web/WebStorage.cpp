/*
 * Asks the page's script about the stored folder through small JavaScript functions and turns
 * their integer answers into the class's results. No state is kept on this side: each call reads
 * Module.furrowStorage afresh, and where that object is absent the answers are 0 or false and
 * persisting does nothing.
 */
#include "platform/backend/web/WebStorage.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

namespace furrow {

// clang-format off
EM_JS(int, furrow_web_storage_persistent, (const char* folder), {
    return Module.furrowStorage && Module.furrowStorage.folder === UTF8ToString(folder) &&
           Module.furrowStorage.loaded ? 1 : 0;
});
EM_JS(void, furrow_web_storage_persist, (), {
    // The page's script (pre.js) keeps one write-back under way at a time.
    if (Module.furrowStorage) Module.furrowStorage.persist();
});
EM_JS(int, furrow_web_storage_unsaved, (), {
    return Module.furrowStorage && Module.furrowStorage.told ? 1 : 0;
});
EM_JS(int, furrow_web_storage_count, (int failed), {
    var s = Module.furrowStorage;
    return s ? (failed ? s.failed : s.completed) : 0;
});
// clang-format on

bool WebStorage::IsPersistent(const std::filesystem::path& folder) {
    // The paths are compared as text, so a folder spelled differently from the page's own spelling
    // counts as not persistent.
    return furrow_web_storage_persistent(folder.string().c_str()) != 0;
}

void WebStorage::Persist() {
    furrow_web_storage_persist();
}

bool WebStorage::SavingFailed() {
    return furrow_web_storage_unsaved() != 0;
}

int WebStorage::Completed() {
    return furrow_web_storage_count(0);
}

int WebStorage::Failed() {
    return furrow_web_storage_count(1);
}

}  // namespace furrow
