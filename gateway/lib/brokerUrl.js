"use strict";
// The broker's address in the same forms the station takes: mqtt://host[:port] (1883) or
// mqtts://host[:port] (8883, TLS). A user or password in the URL is refused, as they would end up
// in logs; they have keys of their own.

const DEFAULT_PORTS = { "mqtt:": 1883, "mqtts:": 8883 };

function parseBrokerUrl(text) {
  if (typeof text !== "string" || text.length === 0) {
    throw new Error("the broker is missing: give mqtt://host[:port] or mqtts://host[:port]");
  }
  const scheme = /^([a-z][a-z0-9+.-]*):\/\//i.exec(text);
  if (!scheme) throw new Error(`the broker "${text}" must begin with mqtt:// or mqtts://`);
  const protocol = scheme[1].toLowerCase() + ":";
  if (!(protocol in DEFAULT_PORTS)) {
    throw new Error(`the broker "${text}" has the scheme ${scheme[1]}://; use mqtt:// or mqtts://`);
  }
  let url;
  try {
    url = new URL(text);
  } catch {
    throw new Error(`the broker "${text}" is no URL`);
  }
  if (url.username || url.password) {
    throw new Error("give the broker's user and password with the keys user and passwordFile, not in the URL");
  }
  if (!url.hostname) throw new Error(`the broker "${text}": the host is missing`);
  if ((url.pathname && url.pathname !== "/") || url.search || url.hash) {
    throw new Error(`the broker "${text}" has a path; give only mqtt[s]://host[:port]`);
  }
  const port = url.port ? Number(url.port) : DEFAULT_PORTS[protocol];
  const host = url.hostname.replace(/^\[(.*)\]$/, "$1");
  return { tls: protocol === "mqtts:", host, port, url: `${protocol}//${url.host}` };
}

module.exports = { parseBrokerUrl };
