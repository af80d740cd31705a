"use strict";
// Debian's mosquitto on a free loopback port, with a configuration of its own in a temporary
// folder; persistent, so that a restart keeps the retained messages as a plant's broker does.
const { spawn } = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");

const MOSQUITTO = ["/usr/sbin/mosquitto", "/usr/bin/mosquitto"].find((p) => fs.existsSync(p));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function canConnect(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, "127.0.0.1");
    socket.once("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.once("error", () => resolve(false));
  });
}

async function until(what, check, patienceMs = 20000) {
  const end = Date.now() + patienceMs;
  for (;;) {
    const result = await check();
    if (result) return result;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

class Broker {
  constructor() {
    this.folder = fs.mkdtempSync(path.join(os.tmpdir(), "windrel-gateway-broker-"));
    this.process = null;
  }

  async start() {
    if (!this.port) this.port = await freePort();
    fs.writeFileSync(
      path.join(this.folder, "mosquitto.conf"),
      [
        // As root, mosquitto would become the mosquitto user, who may not write this folder.
        `user ${os.userInfo().username}`,
        "persistence true",
        `persistence_location ${this.folder}/`,
        "autosave_interval 0",
        `log_dest file ${this.folder}/broker.log`,
        `listener ${this.port} 127.0.0.1`,
        "allow_anonymous true",
        "",
      ].join("\n"),
    );
    this.process = spawn(MOSQUITTO, ["-c", path.join(this.folder, "mosquitto.conf")], { stdio: "ignore" });
    const exited = new Promise((resolve) => this.process.once("exit", resolve));
    this.exited = exited;
    await until("mosquitto to listen", () => canConnect(this.port));
  }

  get url() {
    return `mqtt://127.0.0.1:${this.port}`;
  }

  // A clean stop: mosquitto saves what it keeps.
  async stop() {
    if (!this.process) return;
    this.process.kill("SIGTERM");
    await this.exited;
    this.process = null;
  }

  async dispose() {
    await this.stop();
    fs.rmSync(this.folder, { recursive: true, force: true });
  }
}

module.exports = { Broker, MOSQUITTO, freePort, until };
