"use strict";
// The configuration file: defaults for what is left out, and a reason for what is wrong.
const { describe, it } = require("node:test");
const assert = require("node:assert/strict");
const { spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { checkConfig, DEFAULTS } = require("../lib/config");
const { parseBrokerUrl } = require("../lib/brokerUrl");
const { readPasswordFile, readUsersFile } = require("../lib/secretFile");
const { parseTopic } = require("../lib/topics");
const { PROGRAM } = require("./support/gateway");

describe("the configuration", () => {
  it("fills what is left out with the defaults", () => {
    const config = checkConfig({}, "gateway.json");
    for (const [key, value] of Object.entries(DEFAULTS)) assert.equal(config[key], value, key);
    assert.deepEqual(config.brokerUrl, { tls: false, host: "localhost", port: 1883, url: "mqtt://localhost:1883" });
  });

  it("refuses what the gateway could not use, saying which key and why", () => {
    const cases = [
      [{ brokr: "mqtt://b" }, /unknown key "brokr"/],
      [{ port: "4840" }, /"port" must be a whole number/],
      [{ port: 0 }, /"port" must be a whole number/],
      [{ port: 65536 }, /"port" must be a whole number/],
      [{ host: "" }, /"host" must not be empty/],
      [{ broker: "tcp://b:1883" }, /use mqtt:\/\/ or mqtts:\/\//],
      [{ broker: "b:1883" }, /must begin with mqtt:\/\//],
      [{ broker: "mqtt://u:p@b" }, /not in the URL/],
      [{ broker: "mqtt://b/x" }, /has a path/],
      [{ caFile: "ca.pem" }, /"caFile" must be a whole path/],
      [{ pkiFolder: "" }, /"pkiFolder" must not be empty/],
      [{ topicPrefix: "plant/windrel" }, /one topic level/],
      [{ topicPrefix: "#" }, /one topic level/],
      [{ passwordFile: "/etc/krm-windrel/gateway-mqtt-password" }, /without "user"/],
      [{ user: 5 }, /"user" must be a string/],
      [[], /one JSON object/],
    ];
    for (const [given, reason] of cases) {
      assert.throws(() => checkConfig(given, "gateway.json"), reason, JSON.stringify(given));
    }
  });

  it("reads the broker's URL in the station's forms", () => {
    assert.deepEqual(parseBrokerUrl("mqtts://broker.plant.example"), {
      tls: true,
      host: "broker.plant.example",
      port: 8883,
      url: "mqtts://broker.plant.example",
    });
    assert.deepEqual(parseBrokerUrl("mqtt://[fd00::5]:1884"), { tls: false, host: "fd00::5", port: 1884, url: "mqtt://[fd00::5]:1884" });
  });

  it("reads a station's topics and nothing else", () => {
    const cases = [
      ["windrel/w7/status", { station: "w7", kind: "status" }],
      ["windrel/w7/identity", { station: "w7", kind: "identity" }],
      ["windrel/w7/recipe/result", null],
      ["windrel/w7/recipe", null],
      ["windrel//state", null],
      ["plant/w7/state", null],
    ];
    for (const [topic, parsed] of cases) assert.deepEqual(parseTopic("windrel", topic), parsed, topic);
  });
});

describe("the password and users files", () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "windrel-gateway-secrets-"));
  const file = (name, text, mode) => {
    const p = path.join(folder, name);
    fs.writeFileSync(p, text, { mode });
    fs.chmodSync(p, mode);
    return p;
  };

  it("refuses a file that others may read", () => {
    assert.throws(() => readPasswordFile(file("open", "pw\n", 0o644)), /mode 0644.*chmod 600/);
    assert.throws(() => readUsersFile(file("group", "a:b\n", 0o640)), /mode 0640/);
    assert.throws(() => readPasswordFile(path.join(folder, "missing")), /cannot be read: ENOENT/);
  });

  it("takes the first line as the password and name:password lines as users", () => {
    assert.equal(readPasswordFile(file("pw", "hunter2\nignored\n", 0o600)), "hunter2");
    const users = readUsersFile(file("users", "# who\nscada:a:b\n\nmes:x\n", 0o600));
    assert.deepEqual([...users], [["scada", "a:b"], ["mes", "x"]]);
    assert.throws(() => readUsersFile(file("bad", "scada\n", 0o600)), /line 1: write name:password/);
    assert.throws(() => readUsersFile(file("twice", "a:1\na:2\n", 0o600)), /line 2: a is there twice/);
    assert.throws(() => readUsersFile(file("empty", "# nobody\n", 0o600)), /names no user/);
  });
});

describe("the command line", () => {
  const run = (...args) => spawnSync(process.execPath, [PROGRAM, ...args], { encoding: "utf8", timeout: 20000 });

  it("says how it is used and ends with 2 for a wrong command line or configuration", () => {
    assert.equal(run().status, 2);
    assert.match(run("--conf", "x").stderr, /usage: windrel-gateway --config FILE/);
    const missing = run("--config", "/nonexistent/gateway.json");
    assert.equal(missing.status, 2);
    assert.match(missing.stderr, /the configuration \/nonexistent\/gateway.json cannot be read: ENOENT/);
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "windrel-gateway-cli-"));
    const bad = path.join(folder, "gateway.json");
    fs.writeFileSync(bad, "{ \"port\": 4840, }");
    const notJson = run("--config", bad);
    assert.equal(notJson.status, 2);
    assert.match(notJson.stderr, /is not JSON/);
  });

  it("ends with 1 and the reason when it cannot serve as configured", () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "windrel-gateway-cli-"));
    const config = path.join(folder, "gateway.json");
    fs.writeFileSync(config, JSON.stringify({ host: "0.0.0.0", port: 1, pkiFolder: path.join(folder, "pki") }));
    const result = run("--config", config);
    assert.equal(result.status, 1);
    assert.match(result.stderr, /cannot start: the gateway listens on 0.0.0.0, beyond this machine, and needs a usersFile/);
  });
});
