"use strict";
// The gateway as a service runs it: its own process, started with --config FILE, read through
// the lines it writes to standard error.
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { freePort, until } = require("./broker");

const PROGRAM = path.join(__dirname, "..", "..", "bin", "windrel-gateway.js");

class GatewayProcess {
  constructor(settings) {
    this.folder = fs.mkdtempSync(path.join(os.tmpdir(), "windrel-gateway-"));
    this.settings = settings;
    this.lines = [];
  }

  async start() {
    if (!this.port) this.port = await freePort();
    const config = { host: "127.0.0.1", port: this.port, pkiFolder: path.join(this.folder, "pki"), ...this.settings };
    this.configFile = path.join(this.folder, "gateway.json");
    fs.writeFileSync(this.configFile, JSON.stringify(config));
    this.process = spawn(process.execPath, [PROGRAM, "--config", this.configFile], {
      stdio: ["ignore", "ignore", "pipe"],
    });
    this.exited = new Promise((resolve) => this.process.once("exit", (code) => resolve(code)));
    let partial = "";
    this.process.stderr.on("data", (chunk) => {
      const text = partial + chunk.toString("utf8");
      const lines = text.split("\n");
      partial = lines.pop();
      this.lines.push(...lines);
    });
    let code;
    this.exited.then((c) => {
      code = c;
    });
    await until("the gateway to be ready", () => {
      if (code !== undefined) throw new Error(`the gateway ended (${code}):\n${this.lines.join("\n")}`);
      return this.lines.some((line) => line.endsWith(": ready"));
    }, 180000);
  }

  get endpoint() {
    return `opc.tcp://127.0.0.1:${this.port}`;
  }

  async waitForLine(pattern) {
    return until(`a gateway line matching ${pattern}`, () => this.lines.find((line) => pattern.test(line)));
  }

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

module.exports = { GatewayProcess, PROGRAM };
