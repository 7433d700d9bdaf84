// Runs inside the game's runtime before its main: the local stores' folder is IndexedDB, read
// back in full before the game starts, and copied out again after each store flush.
(function () {
  var DATADIR = '/halvo';
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DATADIR);
    FS.mount(IDBFS, {}, DATADIR);
    addRunDependency('halvo-stores');
    FS.syncfs(true, function (err) {
      // Without IndexedDB (a private window, say) the game plays; only what it saves is lost.
      if (err) console.warn('halvo: the saved stores cannot be read', err);
      removeRunDependency('halvo-stores');
    });
  });
  // One copy at a time: a flush that comes during one is copied by one more when it ends.
  var syncing = false, again = false;
  Module.halvoSyncStores = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      if (err) console.warn('halvo: the stores cannot be saved', err);
      syncing = false;
      if (again) { again = false; Module.halvoSyncStores(); }
    });
  };
})();
