// The page-global API. The web-process extension evaluates this expression in every frame's script context and
// calls it with its native send function, which never becomes reachable from the page.
(function (send, objectName) {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, objectName)) return;

  // The native side gets the name as a C string: a NUL would cut it short and a lone surrogate has no
  // UTF-8 form, so either could make a different name pass for one that exists. Both become U+FFFD,
  // and such a name matches no command.
  var cut = /\u0000|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      var json;
      try {
        json = JSON.stringify(args === undefined || args === null ? {} : args);
      } catch (e) {
        reject(String(e));
        return;
      }
      send(String(command).replace(cut, '\ufffd'), json === undefined ? '{}' : json, function (ok, payload) {
        var value = null;
        try {
          value = payload ? JSON.parse(payload) : null;
        } catch (e) {
          value = payload;
        }
        (ok ? resolve : reject)(value);
      });
    });
  }

  // Listeners of this document; the native side only decides which events reach it.
  var listeners = new Map();
  var nextId = 1;

  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('handler must be a function');
    var id = nextId++;
    listeners.set(id, { event: String(event), handler: handler });
    return invoke('plugin:event|listen', { event: String(event), handler: id }).then(
      function () {
        return function unlisten() {
          if (!listeners.delete(id)) return Promise.resolve();
          return invoke('plugin:event|unlisten', { event: String(event), eventId: id });
        };
      },
      function (error) {
        listeners.delete(id);
        throw error;
      });
  }

  function deliver(event, payload) {
    listeners.forEach(function (entry, id) {
      if (entry.event !== event) return;
      try {
        entry.handler({ event: event, id: id, payload: payload });
      } catch (e) {
        setTimeout(function () { throw e; });
      }
    });
  }

  var api = {
    invoke: invoke,
    event: {
      listen: listen,
      emit: function (event, payload) {
        return invoke('plugin:event|emit', { event: String(event), payload: payload === undefined ? null : payload });
      },
      emitTo: function (target, event, payload) {
        return invoke('plugin:event|emit_to',
          { target: String(target), event: String(event), payload: payload === undefined ? null : payload });
      },
    },
  };
  Object.defineProperty(api, '__deliver', { value: deliver });
  Object.freeze(api.event);
  Object.freeze(api);
  Object.defineProperty(window, objectName, { value: api, enumerable: false, configurable: false, writable: false });
})
