"use strict";
// The stations' topics the gateway reads: PREFIX/S/KIND, one level for the station id S and one
// for the kind. The recipe topics (deeper) are never subscribed: the gateway takes nothing to a
// station.

const KINDS = new Set(["status", "identity", "state", "live", "coil", "event"]);

function subscriptionFilter(prefix) {
  return `${prefix}/+/+`;
}

// { station, kind } for a topic of a station, or null for anything else.
function parseTopic(prefix, topic) {
  const parts = topic.split("/");
  if (parts.length !== 3 || parts[0] !== prefix || parts[1] === "") return null;
  if (!KINDS.has(parts[2])) return null;
  return { station: parts[1], kind: parts[2] };
}

module.exports = { subscriptionFilter, parseTopic, KINDS };
