// Runs in the top frame of every panel window before the page's own scripts, after the shell has set
// window.__RV_PANEL_URL (the start address). Two independent parts: the speech bridge and the launcher guard.
// Neither may ever throw into the page or block it.

// Speech bridge. Panel pages ask their parent frame for speech with "ravlo.tts.*" messages; in the top
// frame such a post lands on this window, so we answer it with the shell's speech commands. A page that
// gets no answer keeps its own fallback.
(function () {
  'use strict';
  if (window.__RAVLO_DESKTOP_BRIDGE_INSTALLED__) return;
  window.__RAVLO_DESKTOP_BRIDGE_INSTALLED__ = true;
  window.__RAVLO_DESKTOP__ = true;

  var PLATFORM_DOMAIN = '@RAVLO_PLATFORM_DOMAIN@';
  var MAX_TEXT = 400;
  var nativeTtsProbed = false;
  var nativeTtsAvailable = false;

  // The shell's promise, or null when its command API is not on this page.
  function invoke(command, args) {
    try {
      var api = window.__RAVLO_SHELL__;
      if (!api || typeof api.invoke !== 'function') return null;
      return api.invoke(command, args);
    } catch (e) {
      return null;
    }
  }

  function ignoreFailure(promise) {
    if (promise && typeof promise.then === 'function') promise.then(null, function () {});
  }

  function isTrustedOrigin(origin) {
    if (origin === window.location.origin) return true;
    var host;
    try {
      host = new URL(origin).hostname;
    } catch (e) {
      return false;
    }
    var suffix = '.' + PLATFORM_DOMAIN;
    return host === PLATFORM_DOMAIN ||
      (host.length >= suffix.length && host.slice(host.length - suffix.length) === suffix) ||
      host === 'localhost' || host === '127.0.0.1';
  }

  // Asked once per document; while the first answer is pending the cached false stands.
  function probeNativeTts() {
    if (nativeTtsProbed) return Promise.resolve(nativeTtsAvailable);
    nativeTtsProbed = true;
    var answer = invoke('tts_available', {});
    if (!answer || typeof answer.then !== 'function') {
      nativeTtsAvailable = false;
      return Promise.resolve(false);
    }
    return answer.then(function (value) {
      nativeTtsAvailable = !!value;
      return nativeTtsAvailable;
    }, function () {
      nativeTtsAvailable = false;
      return false;
    });
  }

  // The first MAX_TEXT string units, without a half of a surrogate pair at the cut: the lone half would
  // make the text invalid Unicode, which the shell cannot take.
  function cutText(text) {
    if (text.length <= MAX_TEXT) return text;
    var end = MAX_TEXT;
    var last = text.charCodeAt(end - 1);
    if (last >= 0xd800 && last <= 0xdbff) end -= 1;
    return text.slice(0, end);
  }

  function speak(data) {
    var text = typeof data.text === 'string' ? cutText(data.text).trim() : '';
    if (!text) return;
    var lang = typeof data.lang === 'string' ? data.lang : 'fa-IR';
    var rate = typeof data.rate === 'number' && data.rate > 0 && data.rate <= 2 ? data.rate : 1.0;
    probeNativeTts().then(function (available) {
      if (available) ignoreFailure(invoke('tts_speak', { text: text, lang: lang, rate: rate }));
    });
  }

  function answerPing(event) {
    probeNativeTts().then(function (available) {
      if (!available) return;
      try {
        var target = event.source || window;
        target.postMessage({ type: 'ravlo.tts.pong' }, event.origin === 'null' ? '*' : event.origin);
      } catch (e) {
        // The asking frame may be gone or navigated elsewhere by now.
      }
    });
  }

  window.addEventListener('message', function (event) {
    try {
      var data = event.data;
      if (!data || typeof data.type !== 'string' || data.type.indexOf('ravlo.tts.') !== 0) return;
      if (!isTrustedOrigin(event.origin)) return;
      if (data.type === 'ravlo.tts.speak') {
        speak(data);
      } else if (data.type === 'ravlo.tts.stop') {
        if (nativeTtsAvailable) ignoreFailure(invoke('tts_stop', {}));
      } else if (data.type === 'ravlo.tts.ping') {
        answerPing(event);
      }
    } catch (e) {
      // A message we cannot read is not ours.
    }
  });
})();

// Launcher guard. Apps on the web-app host sometimes send the window to the host's root, the launcher of
// the whole platform, which may then open some other panel. A shell window shows its own panel only, so a
// launcher page (or a page the launcher led to) on the start address's origin goes back to the start
// address, a few times at most so that it can never loop.
(function () {
  'use strict';
  if (window.__RV_SCOPE_GUARD__) return;
  window.__RV_SCOPE_GUARD__ = true;

  // Sign-in and hand-off routes pass through the launcher on purpose.
  var KEEP_PARAMS = ['auth', 'next', 'redirect', 'share', 'ravlo_sso', 'signin', 'login', 'ticket'];
  var BOUNCE_KEY = 'ravlo.scope.bounce';
  var BOUNCE_WINDOW_MS = 15000;
  var MAX_STORED_BOUNCES = 3;
  var MAX_ADDRESS_BOUNCES = 2;

  function isLauncherEntry(path) {
    return path === '' || path === '/' || path === '/index.html' || path === '/index.htm' || path === '/home';
  }

  function parse(address) {
    try {
      return new URL(address);
    } catch (e) {
      return null;
    }
  }

  // Scheme, host and port; URL.origin would call all addresses of an unusual scheme the same ("null").
  function sameOrigin(a, b) {
    return a.protocol === b.protocol && a.host === b.host;
  }

  // The address to go back to, or '' to leave the page alone. Reads nothing but its arguments.
  function scopeTarget(start, here, referrer) {
    var s = parse(start);
    var h = parse(here);
    if (!s || !h || !sameOrigin(s, h)) return '';
    var panel = /^\/app\/[^\/]+/.exec(s.pathname);
    if (!panel) return '';
    var own = panel[0];
    if (own === '/app/browser') return '';  // the platform's browser panel may show any address
    if (h.pathname === own || h.pathname.indexOf(own + '/') === 0) return '';
    for (var i = 0; i < KEEP_PARAMS.length; i++) {
      if (h.searchParams.has(KEEP_PARAMS[i])) return '';
    }
    if (isLauncherEntry(h.pathname)) return s.href;
    if (referrer) {
      var r = parse(referrer);
      if (r && sameOrigin(r, s) && isLauncherEntry(r.pathname)) return s.href;
    }
    return '';
  }

  window.__rvScopeTarget = scopeTarget;

  // Without usable session storage the count travels in the address ("rvb").
  function bounceByAddress(here, target) {
    try {
      var found = /[?&]rvb=(\d*)/.exec(here);
      var seen = found && found[1] ? parseInt(found[1], 10) : 0;
      if (seen >= MAX_ADDRESS_BOUNCES) return;
      var next = new URL(target);
      next.searchParams.set('rvb', String(seen + 1));
      window.location.replace(next.href);
    } catch (e) {
      // Leave the page where it is.
    }
  }

  try {
    if (window.top !== window) return;
    var start = window.__RV_PANEL_URL;
    if (typeof start !== 'string' || !start) return;
    var here = String(window.location.href);
    var referrer = '';
    try {
      referrer = document.referrer ? String(document.referrer) : '';
    } catch (e) {
      referrer = '';
    }
    var target = scopeTarget(start, here, referrer);
    if (!target) return;
    try {
      var now = Date.now();
      var count = 0;
      var stored = window.sessionStorage.getItem(BOUNCE_KEY);
      if (stored !== null) {
        var last = JSON.parse(stored);
        if (last && typeof last === 'object' && typeof last.t === 'number' && now - last.t < BOUNCE_WINDOW_MS &&
            typeof last.n === 'number') {
          count = last.n | 0;
        }
      }
      if (count >= MAX_STORED_BOUNCES) return;
      window.sessionStorage.setItem(BOUNCE_KEY, JSON.stringify({ n: count + 1, t: now }));
      window.location.replace(target);
    } catch (e) {
      bounceByAddress(here, target);
    }
  } catch (e) {
    // The guard never stands in the page's way.
  }
})();
