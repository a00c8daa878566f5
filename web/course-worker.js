// The worker that finds a replay's course for the page (a ghost's, the best
// game's): the page posts { replay, files } (the replay's bytes and the level
// files it plays with, as [path, bytes] pairs) and gets { ok, course } back.
// Its lines go nowhere, as the desktop's check beside the game sends them.
Module['noInitialRun'] = true;
Module['print'] = function () {};
Module['printErr'] = function () {};
var courseReady = new Promise(function (resolve) { Module['onRuntimeInitialized'] = resolve; });
self.onmessage = function (e) {
  var job = e.data || {};
  courseReady.then(function () {
    var text = '';
    try {
      (job.files || []).forEach(function (file) {
        var slash = file[0].lastIndexOf('/');
        if (slash > 0) FS.mkdirTree(file[0].slice(0, slash));
        FS.writeFile(file[0], file[1]);
      });
      FS.writeFile('/course-of.replay', job.replay);
      text = Module.ccall('glowchain_course', 'string', ['string'], ['/course-of.replay']);
    } catch (err) {
      text = '';
    }
    self.postMessage({ ok: text !== '', course: text });
  });
};
