// The page side of the bridge, injected at document start into our own
// pages only. It is a function of one argument, the configuration object,
// which the native side passes as JSON data.

namespace orvanta::shell {

extern char const CORE_BRIDGE_SCRIPT[];
char const CORE_BRIDGE_SCRIPT[] = R"js(function (config) {
  'use strict';
  if (window.__ORVANTA__ || location.origin !== config.origin) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers[config.handler];
  if (!handler) return;
  const key = config.key;
  let nextId = 1;
  const channels = new Map();
  const listeners = new Map();

  function invoke(cmd, args) {
    let message;
    try {
      message = JSON.stringify({ key: key, cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(String(error));
    }
    return handler.postMessage(message).then(function (reply) {
      const answer = JSON.parse(reply);
      if (answer.ok) return answer.value;
      throw answer.value;
    });
  }

  class Channel {
    constructor(onmessage) {
      this.id = nextId++;
      this.onmessage = onmessage || function () {};
      channels.set(this.id, this);
    }
    close() { channels.delete(this.id); }
    toJSON() { return { __orvantaChannel: this.id }; }
  }

  function unlisten(event, id) {
    const map = listeners.get(event);
    if (map) map.delete(id);
    return invoke('plugin:event|unlisten', { event: event, eventId: id }).catch(function () {});
  }

  function listen(event, handler) {
    const id = nextId++;
    return invoke('plugin:event|listen', { event: event, handler: id }).then(function () {
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, handler);
      return function () { return unlisten(event, id); };
    });
  }

  function emit(event, payload) {
    return invoke('plugin:event|emit', { event: event, payload: payload === undefined ? null : payload });
  }

  function emitTo(target, event, payload) {
    return invoke('plugin:event|emit_to', { target: target, event: event, payload: payload === undefined ? null : payload });
  }

  function deliver(text) {
    const message = JSON.parse(text);
    if (message.kind === 'channel') {
      const channel = channels.get(message.id);
      if (channel) channel.onmessage(message.payload);
    } else if (message.kind === 'event') {
      const map = listeners.get(message.event);
      if (!map) return;
      for (const [id, fn] of Array.from(map)) {
        try { fn({ event: message.event, id: id, payload: message.payload }); } catch (error) { console.error(error); }
      }
    }
  }

  Object.defineProperty(window, '__ORVANTA__', {
    value: Object.freeze({ invoke, listen, emit, emitTo, Channel, __deliver: deliver }),
    writable: false,
    configurable: false,
  });
})js";

}  // namespace orvanta::shell
