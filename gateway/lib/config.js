"use strict";
// The gateway's configuration file: one JSON object. Every key may be left out for its default;
// a key the gateway does not know is refused, as a misspelt key would otherwise be silently
// ignored and its default used.
const fs = require("fs");
const { parseBrokerUrl } = require("./brokerUrl");

const DEFAULTS = Object.freeze({
  broker: "mqtt://localhost:1883",
  user: "",
  passwordFile: "",
  caFile: "",
  host: "127.0.0.1",
  port: 4840,
  topicPrefix: "windrel",
  pkiFolder: "/var/lib/krm-windrel-gateway/pki",
  usersFile: "",
});

const TEXT_KEYS = ["broker", "user", "passwordFile", "caFile", "host", "topicPrefix", "pkiFolder", "usersFile"];
const PATH_KEYS = ["passwordFile", "caFile", "pkiFolder", "usersFile"];

function checkConfig(given, source) {
  if (given === null || typeof given !== "object" || Array.isArray(given)) {
    throw new Error(`${source}: the configuration must be one JSON object`);
  }
  const config = { ...DEFAULTS };
  for (const [key, value] of Object.entries(given)) {
    if (!(key in DEFAULTS)) {
      throw new Error(`${source}: unknown key "${key}"; the keys are ${Object.keys(DEFAULTS).join(", ")}`);
    }
    if (TEXT_KEYS.includes(key) && typeof value !== "string") {
      throw new Error(`${source}: "${key}" must be a string`);
    }
    config[key] = value;
  }
  if (!Number.isInteger(config.port) || config.port < 1 || config.port > 65535) {
    throw new Error(`${source}: "port" must be a whole number from 1 to 65535, not ${JSON.stringify(config.port)}`);
  }
  for (const key of PATH_KEYS) {
    if (config[key] !== "" && !config[key].startsWith("/")) {
      throw new Error(`${source}: "${key}" must be a whole path beginning with "/", not "${config[key]}"`);
    }
  }
  if (config.pkiFolder === "") throw new Error(`${source}: "pkiFolder" must not be empty`);
  if (config.host === "") throw new Error(`${source}: "host" must not be empty; 0.0.0.0 serves every interface`);
  if (!/^[^+#/\u0000]+$/.test(config.topicPrefix)) {
    throw new Error(`${source}: "topicPrefix" must be one topic level, without /, + or #`);
  }
  if (config.user === "" && config.passwordFile !== "") {
    throw new Error(`${source}: "passwordFile" is given without "user"`);
  }
  try {
    config.brokerUrl = parseBrokerUrl(config.broker);
  } catch (error) {
    throw new Error(`${source}: ${error.message}`);
  }
  return config;
}

function loadConfig(path) {
  let text;
  try {
    text = fs.readFileSync(path, "utf8");
  } catch (error) {
    throw new Error(`the configuration ${path} cannot be read: ${error.code || error.message}`);
  }
  let given;
  try {
    given = JSON.parse(text);
  } catch (error) {
    throw new Error(`the configuration ${path} is not JSON: ${error.message}`);
  }
  return checkConfig(given, path);
}

module.exports = { DEFAULTS, checkConfig, loadConfig };
