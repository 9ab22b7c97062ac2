// The page's side of the game, run before the game starts: the command line from the page's
// address, the persistent data folder, and its write-backs.
(function () {
  // "?autoplay&fixed-dt=0.0166&tap=30:640,360" is "furrow --autoplay --fixed-dt 0.0166
  // --tap 30:640,360": the same options as on the desktop, in the order given.
  var args = [];
  new URLSearchParams(location.search).forEach(function (value, name) {
    args.push("--" + name.replace(/^-+/, ""));
    if (value !== "") args.push(value);
  });
  Module["arguments"] = args;

  // The data folder (preferences, analytics) lives in IndexedDB. It is loaded before main, and
  // written back after every commit of the preference store (WebStorage::Persist), one
  // write-back at a time: commits made during one go out with the next.
  var storage = Module.furrowStorage = {
    folder: "/data", loaded: false, busy: false, again: false, completed: 0, failed: 0,
    persist: function () {
      if (!storage.loaded) return;
      if (storage.busy) { storage.again = true; return; }
      storage.busy = true;
      storage.again = false;
      FS.syncfs(false, function (error) {
        storage.busy = false;
        if (error) {
          storage.failed++;
          console.error("furrow: the browser's storage refused the save: " + error);
        } else {
          storage.completed++;
        }
        if (storage.again) storage.persist();
      });
    },
  };
  Module["preRun"] = [].concat(Module["preRun"] || [], function () {
    FS.mkdir(storage.folder);
    try {
      FS.mount(IDBFS, {}, storage.folder);
    } catch (e) {
      console.error("furrow: no browser storage (" + e + "); progress lasts this visit only");
      return;
    }
    addRunDependency("furrow-data");
    FS.syncfs(true, function (error) {
      if (error)
        console.error("furrow: the browser's storage cannot be read (" + error +
                      "); progress lasts this visit only");
      else
        storage.loaded = true;
      removeRunDependency("furrow-data");
    });
  });
  // Without the player's grant a browser may clear the storage when the device runs short.
  if (navigator.storage && navigator.storage.persist)
    navigator.storage.persist().then(function (granted) {
      console.log("furrow: storage is " + (granted ? "kept" : "best effort (the browser may clear it)"));
    }).catch(function () {});
  addEventListener("pagehide", function () { storage.persist(); });
})();
