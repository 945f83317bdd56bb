// The page side of the bridge, injected at document start into our own
// pages only. It is a function of one argument, the configuration object,
// which the native side passes as JSON data.

namespace orvanta::shell {

// Declared extern so that the const array, which would otherwise have internal linkage, is visible
// to the extern declaration in bridge_protocol.cpp.
extern char const CORE_BRIDGE_SCRIPT[];
// Runs once per page, only in config.origin and only when the WebKit message handler exists.
// invoke posts {key, cmd, args, id}, where id is a random session part plus a counter, so pieces
// left over from an earlier load never match a request. A reply with a pieces count sets
// stream.expected, and finish settles the promise once that many pieces have been counted.
// Channel, listen and invoke draw from the same counter. window.__ORVANTA__ is frozen and defined
// non-writable and non-configurable, and its presence stops a second run.
char const CORE_BRIDGE_SCRIPT[] = R"js(function (config) {
  'use strict';
  if (window.__ORVANTA__ || location.origin !== config.origin) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers[config.handler];
  if (!handler) return;
  const key = config.key;
  const maxMessage = config.maxMessage;
  let nextId = 1;
  const channels = new Map();
  const listeners = new Map();
  // Requests waiting for the pieces of a large list answer, by request id.
  // Ids carry a random part so that pieces still on their way to an earlier
  // page load never match a request of this one.
  const session = Array.from(crypto.getRandomValues(new Uint32Array(2)), function (n) { return n.toString(36); }).join('');
  const streams = new Map();

  // Each piece comes with its kind. 'list': the records of one piece of a
  // list: the first starts with '[', the others with ',', the last ends with
  // ']' (it may be that ']' alone). 'head' and 'tail': the text of an object
  // before and after the one list it holds, whose records come as 'list'
  // pieces in between. 'text': a plain piece of a text, read once the last
  // one is in.
  function pieceRecords(text) {
    let body = text.slice(1);
    if (body.endsWith(']')) body = body.slice(0, -1);
    return body === '' ? [] : JSON.parse('[' + body + ']');
  }

  // The object around a list: its head ends with the list's key and ':'.
  function aroundList(head, tail, records) {
    const key = /"((?:[^"\\]|\\.)*)":$/.exec(head);
    if (!key) throw new SyntaxError('an answer in pieces has no list key');
    const value = JSON.parse(head + '[]' + tail);
    value[JSON.parse('"' + key[1] + '"')] = records;
    return value;
  }

  function finish(stream) {
    if (stream.dropped || stream.expected === undefined || stream.received < stream.expected) return;
    streams.delete(stream.id);
    if (stream.failure === undefined) {
      try {
        if (stream.texts) stream.records = JSON.parse(stream.texts.join(''));
        else if (stream.head !== undefined) stream.records = aroundList(stream.head, stream.tail || '', stream.records);
      } catch (error) {
        stream.failure = String(error);
      }
    }
    if (stream.failure !== undefined) stream.reject(stream.failure);
    else stream.resolve(stream.records);
  }

  function piece(id, text, kind) {
    const stream = streams.get(id);
    if (!stream) return;
    stream.received += 1;
    if (kind === 'text') {
      if (!stream.texts) stream.texts = [];
      stream.texts.push(text);
    } else if (kind === 'head') {
      stream.head = text;
    } else if (kind === 'tail') {
      stream.tail = text;
    } else if (kind !== 'list') {
      stream.failure = 'an answer piece of an unknown kind';
    } else if (stream.failure === undefined) {
      try {
        const records = pieceRecords(text);
        for (let i = 0; i < records.length; i += 1) stream.records.push(records[i]);
        if (stream.onRecords) stream.onRecords(records);
      } catch (error) {
        stream.failure = String(error);
      }
    }
    finish(stream);
  }

  function invoke(cmd, args, options) {
    const id = session + ':' + nextId++;
    let message;
    try {
      message = JSON.stringify({ key: key, cmd: String(cmd), args: args === undefined ? {} : args, id: id });
    } catch (error) {
      return Promise.reject(String(error));
    }
    if (message.length > maxMessage) {
      return Promise.reject('invalid args for the command: the message is ' + message.length +
        ' bytes, more than the ' + maxMessage + ' bytes a command takes');
    }
    const onRecords = options && typeof options.onRecords === 'function' ? options.onRecords : undefined;
    // A signal that aborts drops the request: the native side sends nothing
    // more of its answer and no further records are handed on. The promise
    // still settles from the native side's reply, which every request gets:
    // it rejects with config.cancelled when the answer was cut (or came in
    // pieces, which are dropped here), and otherwise with the command's own
    // outcome, as for a write, whose answer is never cut.
    const signal = options && options.signal;
    if (signal && signal.aborted) return Promise.reject(config.cancelled);
    return new Promise(function (resolve, reject) {
      const stream = { id: id, records: [], received: 0, expected: undefined, failure: undefined,
        onRecords: onRecords, resolve: resolve, reject: reject, dropped: false };
      streams.set(id, stream);
      if (signal) {
        signal.addEventListener('abort', function () {
          if (streams.get(id) !== stream) return;
          streams.delete(id);
          stream.dropped = true;
          stream.records = [];
          stream.texts = undefined;
          stream.head = undefined;
          handler.postMessage(JSON.stringify({ key: key, cmd: config.cancel, args: { id: id } })).catch(function () {});
          // Its reply came already, saying pieces, and they are dropped now.
          if (stream.expected !== undefined) reject(config.cancelled);
        }, { once: true });
      }
      handler.postMessage(message).then(function (reply) {
        const answer = JSON.parse(reply);
        if (answer.ok && typeof answer.pieces === 'number') {
          if (stream.dropped) {
            reject(config.cancelled);
            return;
          }
          stream.expected = answer.pieces;
          finish(stream);
          return;
        }
        streams.delete(id);
        if (answer.ok) resolve(answer.value);
        else reject(answer.value);
      }, function (error) {
        streams.delete(id);
        reject(error);
      });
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

  // Whether this page was loaded anew because the page's web process ended;
  // only the first ask after such a reload is told so.
  function takeReloadNotice() {
    return invoke(config.reloadNotice).then(function (reloaded) { return reloaded === true; });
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
    value: Object.freeze({ invoke, listen, emit, emitTo, Channel, takeReloadNotice, __deliver: deliver, __piece: piece }),
    writable: false,
    configurable: false,
  });
})js";

}  // namespace orvanta::shell
