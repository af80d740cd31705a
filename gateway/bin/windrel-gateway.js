#!/usr/bin/env node
"use strict";
// windrel-gateway --config FILE: the plant's stations on its MQTT broker as machines of one
// OPC UA server. Runs until SIGTERM or SIGINT.
// Node 18 (Debian 12's) keeps the Web Crypto API off the global object unless asked; node-opcua
// takes its random numbers from there and refuses to start without it.
if (!globalThis.crypto) globalThis.crypto = require("node:crypto").webcrypto;
const { loadConfig } = require("../lib/config");
const { log } = require("../lib/log");

const USAGE = "usage: windrel-gateway --config FILE";

function configPath(args) {
  if (args.length === 1 && (args[0] === "--help" || args[0] === "-h")) {
    process.stdout.write(`${USAGE}\n`);
    process.exit(0);
  }
  if (args.length === 1 && args[0].startsWith("--config=")) return args[0].slice("--config=".length);
  if (args.length === 2 && args[0] === "--config") return args[1];
  process.stderr.write(`${USAGE}\n`);
  process.exit(2);
}

async function main() {
  const file = configPath(process.argv.slice(2));
  let config;
  try {
    config = loadConfig(file);
  } catch (error) {
    log(error.message);
    process.exit(2);
  }
  // Loaded only now: node-opcua takes a moment, and a wrong command line should not wait.
  const { Gateway } = require("../lib/gateway");
  const gateway = new Gateway(config, log);
  let stopping = false;
  const stop = async (signal) => {
    if (stopping) return;
    stopping = true;
    log(`${signal}: stopping`);
    await gateway.stop().catch((error) => log(`stopping: ${error.message}`));
    process.exit(0);
  };
  process.on("SIGTERM", () => stop("SIGTERM"));
  process.on("SIGINT", () => stop("SIGINT"));
  try {
    await gateway.start();
  } catch (error) {
    log(`cannot start: ${error.message}`);
    await gateway.stop().catch(() => {});
    process.exit(1);
  }
  log("ready");
}

main();
