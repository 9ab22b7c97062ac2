// The page's side of the game, run before the game starts: the command line from the page's
// address, the one writer across tabs, the persistent data folder and its write-backs, and the
// sound's start on the first touch.
(function () {
  // "?autoplay&fixed-dt=0.0166&tap=30:640,360" is "furrow --autoplay --fixed-dt 0.0166
  // --tap 30:640,360": the same options as on the desktop, in the order given.
  var args = [];
  new URLSearchParams(location.search).forEach(function (value, name) {
    args.push("--" + name.replace(/^-+/, ""));
    if (value !== "") args.push(value);
  });
  Module["arguments"] = args;

  function show(id, text) {
    var element = document.getElementById(id);
    if (!element) return;
    if (text !== undefined) element.textContent = text;
    element.hidden = false;
  }
  function hide(id) {
    var element = document.getElementById(id);
    if (element) element.hidden = true;
  }

  // The data folder (preferences, analytics) lives in IndexedDB. It is loaded before main, and
  // written back after every commit of the preference store (WebStorage::Persist), one
  // write-back at a time: commits made during one go out with the next. A write-back that fails
  // is tried once more on a freshly opened database (the old connection dies when the site's
  // data is cleared); when that fails too the player is told, once, and every later commit
  // tries again.
  var storage = Module.furrowStorage = {
    folder: "/data", loaded: false, busy: false, again: false, completed: 0, failed: 0,
    reopened: 0, told: false, locked: false,
    persist: function () {
      if (!storage.loaded) return;
      if (storage.busy) { storage.again = true; return; }
      storage.busy = true;
      storage.again = false;
      write(true);
    },
  };
  function write(retry) {
    FS.syncfs(false, function (error) {
      if (error && retry) {
        // IDBFS keeps its connection: forget it, so the next write-back opens the database anew.
        console.warn("furrow: the browser's storage refused a save (" + describe(error) + "); opening it again");
        forgetConnection();
        storage.reopened++;
        return write(false);
      }
      storage.busy = false;
      if (error) {
        storage.failed++;
        console.error("furrow: progress could not be saved in the browser's storage (" + describe(error) + ")");
        tell();
      } else {
        storage.completed++;
      }
      if (storage.again) storage.persist();
    });
  }
  function describe(error) {
    return (error && (error.name || error.message)) || String(error);
  }
  function forgetConnection() {
    if (typeof IDBFS === "undefined" || !IDBFS.dbs) return;
    for (var name in IDBFS.dbs) {
      try { IDBFS.dbs[name].close(); } catch (e) {}
      delete IDBFS.dbs[name];
    }
  }
  // The game shows the notice of a failed save, once (WebMain reads this).
  function tell() {
    storage.told = true;
  }

  function load() {
    FS.mkdir(storage.folder);
    try {
      FS.mount(IDBFS, {}, storage.folder);
    } catch (e) {
      console.error("furrow: no browser storage (" + describe(e) + "); progress lasts this visit only");
      tell();
      return removeRunDependency("furrow-data");
    }
    FS.syncfs(true, function (error) {
      if (error) {
        console.error("furrow: the browser's storage cannot be read (" + describe(error) +
                      "); progress lasts this visit only");
        tell();
      } else {
        storage.loaded = true;
        askToKeep();
      }
      removeRunDependency("furrow-data");
    });
  }

  // One writer: each tab writes back its whole folder, so two at once would undo each other's
  // saves. The first tab holds the lock while it lives; a second one says so and waits for it.
  function lockThenLoad() {
    if (!navigator.locks || !navigator.locks.request) {
      console.warn("furrow: this browser cannot tell the game's tabs apart; play in one tab at a time");
      return load();
    }
    var forever = new Promise(function () {});
    navigator.locks.request("furrow-data", { ifAvailable: true }, function (lock) {
      if (lock) {
        storage.locked = true;
        load();
        return forever;
      }
      console.log("furrow: the game is open in another tab; waiting for it to close");
      show("elsewhere");
      navigator.locks.request("furrow-data", function () {
        storage.locked = true;
        hide("elsewhere");
        load();
        return forever;
      });
    }).catch(function (e) {
      console.warn("furrow: no lock across tabs (" + describe(e) + ")");
      load();
    });
  }

  Module["preRun"] = [].concat(Module["preRun"] || [], function () {
    addRunDependency("furrow-data");
    lockThenLoad();
  });

  // Without the player's grant a browser may clear the storage when the device runs short.
  function askToKeep() {
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persist().then(function (granted) {
      console.log("furrow: progress is saved in the browser" +
                  (granted ? ", which keeps it" : ", which may clear it when the device runs short"));
    }).catch(function () {});
  }
  addEventListener("pagehide", function () { storage.persist(); });

  // Browsers start sound only from a gesture they count (a touch's end, a click, a key), and a
  // phone may stop it again (a call): every such gesture starts whatever is not running, unless
  // the game has paused its sound itself (a hidden page).
  Module.furrowSoundPaused = false;
  function startSound() {
    if (Module.furrowSoundPaused || typeof AL === "undefined" || !AL.contexts) return;
    for (var id in AL.contexts) {
      var context = AL.contexts[id];
      if (context && context.audioCtx && context.audioCtx.state !== "running")
        context.audioCtx.resume().catch(function () {});
    }
  }
  ["touchend", "click", "keydown"].forEach(function (type) {
    addEventListener(type, startSound, true);
  });
})();
