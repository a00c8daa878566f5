// The world board of the page (linked before the game's code, --pre-js): when
// the page comes from a board (glowchain-board --web), the game's finished
// runs are queued in the browser's storage and sent to that origin, now or
// once the page is online again; the world view's reads are fetched here; a
// run of the board is watched from its link (glowchain.html?watch=ID). Served
// by any other server, nothing is sent and no board is asked for.
// Uses the page's globals (web/shell.html): watching, resultIsGames,
// beforePlay, playButton.
Module.board = (function () {
  var kName = 'glowchain-board-name', kKey = 'glowchain-board-key', kQueue = 'glowchain-board-queue';
  // The origin a board answered from once: known again at the next visit,
  // also when the page comes from the offline cache with no cookie.
  var kOrigin = 'glowchain-board-origin';
  // The board's words on the last run it refused, kept for the next pages'
  // World view until a run is taken.
  var kRefusal = 'glowchain-board-refusal';
  // The name rule is the game's own (names/name_rule.h, compiled in): why a
  // name is not one, '' for a name; null before the game's code can say.
  function nameProblem(name) {
    if (typeof name !== 'string') return 'a name is text';
    try {
      return Module.ccall('glowchain_name_problem', 'string', ['string'], [name]);
    } catch (e) { return null; }
  }
  function nameRule() {
    try { return Module.ccall('glowchain_name_rule', 'string', [], []); } catch (e) { return ''; }
  }
  // A header's bytes are not text: a name beyond ASCII goes %XX-escaped, as the board reads it.
  function nameHeader(name) { return /^[\x20-\x7e]*$/.test(name) ? name : encodeURIComponent(name); }
  var validSecret = /^[0-9a-f]{32,128}$/;
  var validToken = /^[0-9a-f]{32}$/;
  // The kinds of the game's answer reader (sBoardAnswer::Kind).
  var kAnswerSent = 0, kAnswerRefused = 2;
  var origin = location.origin;
  var present = false, sending = false;
  function get(k) { try { return localStorage.getItem(k); } catch (e) { return null; } }
  function set(k, v) { try { localStorage.setItem(k, v); return true; } catch (e) { return false; } }
  function hex(bytes) {
    return Array.prototype.map.call(bytes, function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
  }
  function queue() {
    try {
      var q = JSON.parse(get(kQueue) || '[]');
      return Array.isArray(q) ? q : [];
    } catch (e) { return []; }  // a damaged queue is dropped, never resent for ever
  }
  // The player's secret, made once by the browser's random source; an
  // identity code typed in the game replaces it.
  function secret() {
    var k = get(kKey);
    if (k && validSecret.test(k)) return k;
    var raw = new Uint8Array(32);
    crypto.getRandomValues(raw);
    k = hex(raw);
    set(kKey, k);
    return k;
  }
  // What this board is sent: a key of its own, HMAC-SHA-256 of the secret and
  // the board's origin, as the game derives it (net/board_key.cpp).
  function boardKey() {
    var enc = new TextEncoder();
    return crypto.subtle.importKey('raw', enc.encode(secret()), { name: 'HMAC', hash: 'SHA-256' }, false, ['sign'])
      .then(function (k) { return crypto.subtle.sign('HMAC', k, enc.encode(origin)); })
      .then(function (mac) { return hex(new Uint8Array(mac)); });
  }
  function drop(id) { set(kQueue, JSON.stringify(queue().filter(function (r) { return r.id !== id; }))); }
  function bytesOf(text) {
    var raw = atob(text), bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }
  function base64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 4096) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    return btoa(text);
  }
  // Sends the queue in order; stops at the first run the board cannot take now.
  function send() {
    if (!present || sending) return;
    var run = queue()[0];
    if (!run) return;
    sending = true;
    var done = function (next) { sending = false; if (next) send(); };
    var body;
    try { body = bytesOf(run.replay); } catch (e) { drop(run.id); done(true); return; }
    // WebCrypto lives only in a secure context (HTTPS, or this machine).
    if (!window.crypto || !crypto.subtle) {
      console.log('board: ' + origin + ' is not a secure origin (HTTPS), the run waits');
      done(false);
      return;
    }
    var reply;
    boardKey().then(function (k) {
      return fetch(origin + '/api/runs', {
        method: 'POST', body: body, cache: 'no-store',
        headers: Object.assign({ 'Content-Type': 'application/octet-stream', 'X-Glowchain-Name': nameHeader(run.name),
                                 'X-Glowchain-Key': k }, validToken.test(run.start || '') ? { 'X-Glowchain-Start': run.start } : {})
      });
    }).then(function (r) {
      reply = r;
      return r.arrayBuffer();
    }).then(function (buffer) {
      // Read by the game's own reader of the board's answers (net/board_answer.cpp).
      var bytes = new Uint8Array(buffer);
      bytes = bytes.subarray(0, Math.min(bytes.length, Module._glowchain_board_reply_limit() + 1));
      HEAPU8.set(bytes, Module._glowchain_text_buffer(bytes.length));
      var kind = Module._glowchain_board_answer(reply.status);
      var said = UTF8ToString(Module._glowchain_board_said());
      if (kind === kAnswerSent) {
        drop(run.id);
        try { localStorage.removeItem(kRefusal); } catch (e) { /* nothing kept */ }
        console.log('board: sent ' + said + ' to ' + origin);
        done(true);
      } else if (kind === kAnswerRefused) {
        drop(run.id);
        set(kRefusal, run.name + ': ' + said);
        console.log('board: ' + origin + ' refused run ' + run.id + ' (' + said + '); it leaves the queue');
        done(true);
      } else {
        console.log('board: ' + origin + ' not reached (' + said + '), the run waits');
        done(false);
      }
    }, function (err) {
      console.log('board: ' + origin + ' not reached (' + err.message + '), the run waits');
      done(false);
    });
  }
  // A GET for the game's world view: its answer (at most limit bytes) or why
  // not goes to the game, never within the frame that asked. withKey: the
  // player's key for this board goes with it (a replay's read), to this
  // origin only.
  function fetchWorld(url, limit, number, withKey) {
    var answer = function (status, bytes) {
      var at = Module._glowchain_text_buffer(bytes.length);
      HEAPU8.set(bytes, at);
      Module._glowchain_world_reply(number, status);
    };
    var fail = function (why) { answer(0, new TextEncoder().encode(why)); };
    var control = new AbortController();
    var timer = setTimeout(function () { control.abort(); }, 15000);
    var ownBoard = url.indexOf(origin + '/') === 0;
    var keyed = withKey && ownBoard && window.crypto && crypto.subtle ? boardKey() : Promise.resolve(null);
    keyed.then(function (k) {
      return fetch(url, { cache: 'no-store', redirect: 'manual', signal: control.signal,
                          headers: k ? { 'X-Glowchain-Key': k } : {} });
    }).then(function (r) {
      if (r.type === 'opaqueredirect') throw new Error('it answered with a redirect');
      var size = Number(r.headers.get('Content-Length') || 0);
      if (size > limit) throw new Error('its answer is over ' + limit + ' bytes');
      var reader = r.body.getReader(), parts = [], total = 0;
      var pump = function () {
        return reader.read().then(function (step) {
          if (step.done) return;
          total += step.value.length;
          if (total > limit) {
            reader.cancel();
            throw new Error('its answer is over ' + limit + ' bytes');
          }
          parts.push(step.value);
          return pump();
        });
      };
      return pump().then(function () {
        var bytes = new Uint8Array(total), at = 0;
        parts.forEach(function (p) { bytes.set(p, at); at += p.length; });
        clearTimeout(timer);
        answer(r.status, bytes);
      });
    }).catch(function (err) {
      clearTimeout(timer);
      fail(err.name === 'AbortError' ? 'no answer within 15 s' : String(err.message || err).slice(0, 200));
    });
  }
  window.addEventListener('online', send);
  var note = document.getElementById('world');
  function found() {
    present = true;
    set(kOrigin, origin);
    note.textContent = 'World board ' + origin + ': W on the splash screen shows your rank, your name and your ' +
      'identity code.';
    note.hidden = watching;
    send();
  }
  if (get(kOrigin) === origin) found();
  // A board that serves the page marks it with a cookie; any other server is
  // never asked for a board, so it sees no request and logs no error. The
  // game waits for the answer (a few seconds at most), so that it knows its board.
  if (!present && /(?:^|;\s*)glowchain-board=1(?:;|$)/.test(document.cookie)) {
    var control = new AbortController();
    setTimeout(function () { control.abort(); }, 5000);
    beforePlay = fetch(origin + '/api/board?limit=1', { cache: 'no-store', signal: control.signal }).then(function (r) {
      return r.ok ? r.json() : null;
    }).then(function (json) {
      if (json && Array.isArray(json.runs) && !present) found();
    }).catch(function () { /* not a board */ });
  }
  return {
    origin: origin,
    present: function () { return present; },
    // The game's command line: its board, and once a name the page's field
    // kept before the name was typed in the game.
    arguments: function () {
      if (!present) return [];
      var args = ['--board', origin];
      var old = get(kName);
      var problem = old === null ? null : nameProblem(old);
      if (problem !== null) {
        if (problem === '') args.push('--name', old);
        try { localStorage.removeItem(kName); } catch (e) { /* kept: taken again next time */ }
      }
      return args;
    },
    // A finished game from the game (bytes: its replay), under the name the
    // game holds.
    queueRun: function (id, name, bytes, start) {
      if (!present) return;
      var problem = nameProblem(name);
      if (problem !== '') {
        problem = problem || 'the game could not check it';
        console.log('board: the name "' + String(name).slice(0, 40) + '" is not taken (' + problem + '; ' + nameRule() +
          '); the game is not sent');
        return;
      }
      var q = queue();
      var entry = { id: id || Date.now().toString(36), name: name, replay: base64(bytes) };
      // The board's start the game was played from: the run goes as live.
      if (validToken.test(start || '')) entry.start = start;
      q.push(entry);
      if (!set(kQueue, JSON.stringify(q))) console.log('board: the browser could not keep the game to send it');
      send();
    },
    pending: function () { return queue().length; },
    secret: secret,
    keepSecret: function (k) { return validSecret.test(k) && set(kKey, k); },
    // The board's words about the last run it refused ("" once one is taken).
    refusal: function () { return get(kRefusal) || ''; },
    fetchWorld: fetchWorld,
    // A start asked by the game: the day's run's, or an ordinary game's token.
    // The answer goes to the game's own reader (net/start_answer.cpp).
    askStart: function (daily, name) {
      var answer = function (status, text) {
        var bytes = new TextEncoder().encode(String(text).slice(0, 4096));
        HEAPU8.set(bytes, Module._glowchain_text_buffer(bytes.length));
        Module._glowchain_start_reply(status);
      };
      if (!present || !window.crypto || !crypto.subtle) {
        setTimeout(function () { answer(0, present ? 'not a secure origin (HTTPS)' : 'no board'); }, 0);
        return;
      }
      var control = new AbortController();
      var timer = setTimeout(function () { control.abort(); }, 15000);
      boardKey().then(function (k) {
        return fetch(origin + (daily ? '/api/daily/start' : '/api/live/start'), {
          method: 'POST', cache: 'no-store', signal: control.signal,
          headers: { 'Content-Type': 'application/octet-stream', 'X-Glowchain-Name': nameHeader(name), 'X-Glowchain-Key': k }
        });
      }).then(function (r) {
        return r.text().then(function (t) { clearTimeout(timer); answer(r.status, t); });
      }).catch(function (err) {
        clearTimeout(timer);
        answer(0, err.name === 'AbortError' ? 'no answer within 15 s' : String(err.message || err).slice(0, 200));
      });
    }
  };
})();

// A run on the board, watched from its link: its replay and what the board
// says of it come before the button shows; the click plays it.
(function () {
  var kWatchedLimit = 1 << 20;
  var id = new URLSearchParams(location.search).get('watch');
  if (id === null) return;
  var panel = document.getElementById('watched');
  if (!/^[0-9a-f]{16}$/.test(id)) {
    console.log('board: "' + id.slice(0, 40) + '" is no run of a board; a new game instead');
    return;
  }
  watching = resultIsGames = true;
  Module.board.watched = { id: id, run: null, replay: null };
  playButton.textContent = 'Watch this run';
  var run = fetch(location.origin + '/api/runs/' + id, { cache: 'no-store' }).then(function (r) {
    return r.ok ? r.json() : null;
  }).catch(function () { return null; });
  var replay = fetch(location.origin + '/api/runs/' + id + '/replay', { cache: 'no-store' }).then(function (r) {
    var size = Number(r.headers.get('Content-Length') || 0);
    if (!r.ok || size > kWatchedLimit) throw new Error('HTTP ' + r.status);
    return r.arrayBuffer();
  }).then(function (buffer) {
    if (buffer.byteLength > kWatchedLimit) throw new Error('too large');
    return new Uint8Array(buffer);
  });
  var before = beforePlay;
  beforePlay = Promise.all([run, replay, before]).then(function (got) {
    var info = got[0] && typeof got[0].name === 'string' ? got[0] : null;
    Module.board.watched.run = info;
    Module.board.watched.replay = got[1];
    panel.hidden = false;
    document.getElementById('world').hidden = true;
    if (!info) {
      panel.textContent = 'A run of the board';
    } else if (info.status === 'listed') {
      var date = String(info.date).replace('T', ' ').replace(/:\d\dZ$/, ' UTC');
      panel.textContent = 'A run by ' + info.name + ': total ' + info.total + ', rank ' + info.rank +
        ' on the board, played ' + date;
    } else {
      panel.textContent = 'A run by ' + info.name + ' (' + (info.status === 'pending' ? 'being checked by the board'
        : 'refused by the board') + ')';
    }
  }, function (err) {
    console.log('board: run ' + id + ' could not be fetched (' + err.message + '); a new game instead');
    watching = resultIsGames = false;
    Module.board.watched = null;
    playButton.textContent = 'Click to play';
  });
})();
