"use strict";
// One line per event on standard error, where systemd's journal (or the shell that started the
// gateway) keeps it. A text from the broker cannot start a line of its own.

function oneLine(text) {
  return String(text).replace(/[\r\n]+/g, " ");
}

function log(message) {
  process.stderr.write(`windrel-gateway: ${oneLine(message)}\n`);
}

module.exports = { log, oneLine };
