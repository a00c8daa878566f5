// The check reads the player's files (the rank in its result line) from the
// machine's own folders, as the desktop's check does.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (const name of ['HOME', 'XDG_DATA_HOME', 'XDG_CONFIG_HOME']) {
    if (process.env[name] !== undefined) ENV[name] = process.env[name];
  }
});

// The GL emulation announces itself on every start; the check draws nothing,
// and its standard error carries only what the desktop's check would print.
Module['printErr'] = function (text) {
  if (!/^WARNING: using emscripten GL emulation/.test(text)) console.error(text);
};
